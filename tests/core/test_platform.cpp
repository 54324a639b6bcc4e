#include "TestFiles.h"
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/WinColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(AppPaths, TrailingSeparatorIsAddedOnce)
{
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/opt/pagelark")), QStringLiteral("/opt/pagelark/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/opt/pagelark/")), QStringLiteral("/opt/pagelark/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_TRUE(AppPaths::programFolder().endsWith(u'/'));
    EXPECT_FALSE(AppPaths::programFolder().endsWith(QStringLiteral("//")));
}

TEST(AppPaths, PagelarkHomeReplacesTheProgramFolder)
{
    QTemporaryDir dir;
    qputenv("PAGELARK_HOME", dir.path().toLocal8Bit());
    AppPaths::initAppPath();
    EXPECT_EQ(AppPaths::appPath(), dir.path() + u'/');
    qunsetenv("PAGELARK_HOME");
    AppPaths::initAppPath();
    EXPECT_EQ(AppPaths::appPath(), AppPaths::programFolder());
}

TEST(WinColor, RedLivesInTheLowByte)
{
    EXPECT_EQ(colorFromInt(16183522), QColor(226, 240, 246));
    EXPECT_EQ(colorFromInt(10329501), QColor(157, 157, 157));
    EXPECT_EQ(colorToInt(QColor(226, 240, 246)), 16183522);
    EXPECT_EQ(colorToInt(QColor(255, 0, 0)), 255);
}

TEST(FontSupport, SongNamesResolveToTheUMingSubstitute)
{
    ASSERT_FALSE(FontSupport::songFamily().isEmpty()) << "fonts-arphic-uming is not installed";
    EXPECT_TRUE(FontSupport::fontInstalled(QStringLiteral("宋体")));
    EXPECT_TRUE(FontSupport::fontInstalled(QStringLiteral("simsun")));
    EXPECT_TRUE(FontSupport::fontInstalled(QStringLiteral("ar pl uming cn")));
    EXPECT_FALSE(FontSupport::fontInstalled(QStringLiteral("No Such Family 42")));
    EXPECT_FALSE(FontSupport::fontInstalled(QString()));
    const QFontInfo info(QFont(QStringLiteral("宋体")));
    EXPECT_TRUE(info.family().startsWith(QStringLiteral("AR PL UMing"))) << info.family().toStdString();
}

TEST(FontSupport, PointsBecomePixelsAt96Dpi)
{
    EXPECT_EQ(FontSupport::pointsToPixels(11), 15);
    EXPECT_EQ(FontSupport::pointsToPixels(9), 12);
    EXPECT_EQ(FontSupport::pointsToPixels(8), 11);
    EXPECT_EQ(FontSupport::pointsToPixels(24), 32);
}

TEST(AppPaths, PortableCopyInstalledCopyAndHome)
{
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    QDir(base).mkpath(QStringLiteral("portable/Data"));
    QDir(base).mkpath(QStringLiteral("prefix/bin"));
    QDir(base).mkpath(QStringLiteral("prefix/share/pagelark/PagePic"));
    const QString assets = base + QStringLiteral("prefix/share/pagelark/");
    QFile mark(assets + QStringLiteral("Mark.bmp"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("BM-mark");
    mark.close();
    QFile pic(assets + QStringLiteral("PagePic/Paper.bmp"));
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.write("BM-paper");
    pic.close();
    const QString user = base + QStringLiteral("home/.local/share/pagelark/");

    // A copy with Data/ beside the program is portable.
    EXPECT_EQ(AppPaths::decideAppPath(QString(), base + QStringLiteral("portable/"), user, assets),
              base + QStringLiteral("portable/"));
    EXPECT_FALSE(QFileInfo::exists(user));
    // An installed copy uses the user's data folder, prepared once from the installed assets.
    EXPECT_EQ(AppPaths::decideAppPath(QString(), base + QStringLiteral("prefix/bin/"), user, assets), user);
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("Data")).isDir());
    QFile copied(user + QStringLiteral("PagePic/Paper.bmp"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("BM-paper"));
    // What the user has there is never overwritten.
    QFile own(user + QStringLiteral("Mark.bmp"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("BM-own");
    own.close();
    AppPaths::decideAppPath(QString(), base + QStringLiteral("prefix/bin/"), user, assets);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("BM-own"));
    // PAGELARK_HOME wins over both.
    EXPECT_EQ(AppPaths::decideAppPath(base + QStringLiteral("h"), base + QStringLiteral("portable/"), user, assets),
              base + QStringLiteral("h/"));
}

// A folder named by PAGELARK_HOME is laid out as an installed copy's, from the copy that runs, and
// what cannot be prepared is said with the system's reason.
TEST(AppPaths, AHomeIsPreparedOrItsProblemSaid)
{
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    QDir(base).mkpath(QStringLiteral("prefix/bin"));
    QDir(base).mkpath(QStringLiteral("portable/Data"));
    QDir(base).mkpath(QStringLiteral("portable/PagePic"));
    TestFiles::writeFile(base + QStringLiteral("portable/Mark.bmp"), "BM-portable");
    TestFiles::writeFile(base + QStringLiteral("portable/PagePic/Paper.bmp"), "BM-paper");
    QDir(base).mkpath(QStringLiteral("prefix/share/pagelark"));
    TestFiles::writeFile(base + QStringLiteral("prefix/share/pagelark/Mark.bmp"), "BM-installed");
    const QString user = base + QStringLiteral("user/pagelark/");
    const QString portableAssets = base + QStringLiteral("nowhere/");

    struct Case
    {
        const char *what;
        QString home;
        QString program;
        QString assets;
        QByteArray mark;
    };
    const Case cases[] = {
        {"an empty home, from a portable copy", base + QStringLiteral("empty"), base + QStringLiteral("portable/"),
         portableAssets, "BM-portable"},
        {"a home not yet made, from an installed copy", base + QStringLiteral("new/home"),
         base + QStringLiteral("prefix/bin/"), base + QStringLiteral("prefix/share/pagelark/"), "BM-installed"},
    };
    QDir(base).mkpath(QStringLiteral("empty"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString problem = QStringLiteral("not set");
        const QString home = AppPaths::decideAppPath(c.home, c.program, user, c.assets, &problem);
        EXPECT_EQ(home, c.home + u'/');
        EXPECT_EQ(problem, QString());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(home + QStringLiteral("Data")).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "Data/ tells what the user reads";
        EXPECT_EQ(TestFiles::read(home + QStringLiteral("Mark.bmp")), c.mark);
        EXPECT_TRUE(QFileInfo(home + QStringLiteral("PagePic")).isDir());
    }
    EXPECT_EQ(TestFiles::read(base + QStringLiteral("empty/PagePic/Paper.bmp")), "BM-paper");
    // A folder the program makes for the user alone is the user's alone.
    struct stat made;
    ASSERT_EQ(::stat(QFile::encodeName(base + QStringLiteral("new/home")).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);

    // A home below a file cannot be made: the reason is the system's.
    TestFiles::writeFile(base + QStringLiteral("file"), "x");
    QString problem;
    AppPaths::decideAppPath(base + QStringLiteral("file/home"), base + QStringLiteral("prefix/bin/"), user,
                            base + QStringLiteral("prefix/share/pagelark/"), &problem);
    EXPECT_TRUE(problem.startsWith(base + QStringLiteral("file/home"))) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << problem.toStdString();
    // A Data that is a file.
    QDir(base).mkpath(QStringLiteral("dataisfile"));
    TestFiles::writeFile(base + QStringLiteral("dataisfile/Data"), "x");
    AppPaths::decideAppPath(base + QStringLiteral("dataisfile"), base + QStringLiteral("prefix/bin/"), user,
                            base + QStringLiteral("prefix/share/pagelark/"), &problem);
    EXPECT_TRUE(problem.startsWith(base + QStringLiteral("dataisfile/Data "))) << problem.toStdString();
}
