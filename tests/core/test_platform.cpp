/*
 * Checks how the program picks and prepares its data folder, how colours and font sizes map to
 * numbers, and how much memory is reported as left. The folder and memory tests build throwaway
 * trees and pass their paths in, so they neither read nor change the real user folder or the real
 * /proc. One test does change process-wide state, the PAGELARK_HOME variable and the stored
 * application path, and puts both back before it ends. The font test depends on a font installed
 * on the machine.
 */
#include "TestFiles.h"
#include "platform/AppPaths.h"
#include "platform/AvailableMemory.h"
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
#include <utility>

TEST(AppPaths, TrailingSeparatorIsAddedOnce)
{
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/opt/pagelark")), QStringLiteral("/opt/pagelark/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/opt/pagelark/")), QStringLiteral("/opt/pagelark/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_TRUE(AppPaths::programFolder().endsWith(u'/'));
    EXPECT_FALSE(AppPaths::programFolder().endsWith(QStringLiteral("//")));
}

// The path is worked out when initAppPath runs and then kept, so changing the variable has no
// effect until the next call. The second call matters beyond its own check: without it, later code
// in this process would still be pointed at a temporary folder that is deleted when the test
// returns.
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

// The value is red + green * 256 + blue * 65536, the reverse of QRgb's order. For the first colour
// that is 226 + 240 * 256 + 246 * 65536 = 16183522. The grey has equal parts and would pass with
// red and blue swapped, so the uneven colour and the pure red are what pin the order.
TEST(WinColor, RedLivesInTheLowByte)
{
    EXPECT_EQ(colorFromInt(16183522), QColor(226, 240, 246));
    EXPECT_EQ(colorFromInt(10329501), QColor(157, 157, 157));
    EXPECT_EQ(colorToInt(QColor(226, 240, 246)), 16183522);
    EXPECT_EQ(colorToInt(QColor(255, 0, 0)), 255);
}

// The lookup ignores case and accepts both the Chinese and the Latin name of the Song face, while
// an unknown or empty name counts as not installed. The first check is an assertion because the
// rest means nothing without the substitute font.
TEST(FontSupport, SongNamesResolveToTheUMingSubstitute)
{
    ASSERT_FALSE(FontSupport::songFamily().isEmpty()) << "fonts-arphic-uming is not installed";
    EXPECT_TRUE(FontSupport::fontInstalled(QStringLiteral("宋体")));
    EXPECT_TRUE(FontSupport::fontInstalled(QStringLiteral("simsun")));
    EXPECT_TRUE(FontSupport::fontInstalled(QStringLiteral("ar pl uming cn")));
    EXPECT_FALSE(FontSupport::fontInstalled(QStringLiteral("No Such Family 42")));
    EXPECT_FALSE(FontSupport::fontInstalled(QString()));
    const QFontInfo info(QFont(QStringLiteral("宋体")));
    // Only the start of the family is compared, so any regional variant of the font will do.
    EXPECT_TRUE(info.family().startsWith(QStringLiteral("AR PL UMing"))) << info.family().toStdString();
}

// Pixels are points * 96 / 72, rounded to the nearest whole number: 11 points give 14.67 and so
// 15, 8 give 10.67 and so 11. Cutting off the fraction would fail both, while 9 and 24 come out
// exact.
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
    // Not even the parents of this folder exist yet, so the installed case below has to make the
    // whole chain.
    const QString user = base + QStringLiteral("home/.local/share/pagelark/");

    // A copy with Data/ beside the program is portable.
    EXPECT_EQ(AppPaths::decideAppPath(QString(), base + QStringLiteral("portable/"), user, assets),
              base + QStringLiteral("portable/"));
    // Choosing the portable copy must leave no trace in the user's folder.
    EXPECT_FALSE(QFileInfo::exists(user));
    // An installed copy uses the user's data folder, prepared once from the installed assets.
    EXPECT_EQ(AppPaths::decideAppPath(QString(), base + QStringLiteral("prefix/bin/"), user, assets), user);
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("Data")).isDir());
    QFile copied(user + QStringLiteral("PagePic/Paper.bmp"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("BM-paper"));
    // What the user has there is never overwritten.
    QFile own(user + QStringLiteral("Mark.bmp"));
    // Truncate replaces the Mark.bmp already copied from the assets, so the next call meets a file
    // that differs from the installed one.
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
    // This folder does not exist, so in the portable case the pictures can only come from beside
    // the program.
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
    // Only the first home is made beforehand; the second, with its parent, is left for
    // decideAppPath to create.
    QDir(base).mkpath(QStringLiteral("empty"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with text so that the empty check below proves that success clears it.
        QString problem = QStringLiteral("not set");
        const QString home = AppPaths::decideAppPath(c.home, c.program, user, c.assets, &problem);
        EXPECT_EQ(home, c.home + u'/');
        EXPECT_EQ(problem, QString());
        struct stat st;
        // Asserted because st holds nothing usable when stat fails.
        ASSERT_EQ(::stat(QFile::encodeName(home + QStringLiteral("Data")).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "Data/ tells what the user reads";
        EXPECT_EQ(TestFiles::read(home + QStringLiteral("Mark.bmp")), c.mark);
        // Holds for the second case too, although its assets have no PagePic folder to copy.
        EXPECT_TRUE(QFileInfo(home + QStringLiteral("PagePic")).isDir());
    }
    EXPECT_EQ(TestFiles::read(base + QStringLiteral("empty/PagePic/Paper.bmp")), "BM-paper");
    // A folder the program makes for the user alone is the user's alone.
    struct stat made;
    // Only this home is checked for its own mode, since the test itself made the other one.
    ASSERT_EQ(::stat(QFile::encodeName(base + QStringLiteral("new/home")).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);

    // A home below a file cannot be made: the reason is the system's.
    TestFiles::writeFile(base + QStringLiteral("file"), "x");
    QString problem;
    AppPaths::decideAppPath(base + QStringLiteral("file/home"), base + QStringLiteral("prefix/bin/"), user,
                            base + QStringLiteral("prefix/share/pagelark/"), &problem);
    EXPECT_TRUE(problem.startsWith(base + QStringLiteral("file/home"))) << problem.toStdString();
    // The path runs through a regular file, which the system reports as ENOTDIR; comparing with
    // strerror keeps the check independent of the message language.
    EXPECT_TRUE(problem.endsWith(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << problem.toStdString();
    // A Data that is a file.
    QDir(base).mkpath(QStringLiteral("dataisfile"));
    TestFiles::writeFile(base + QStringLiteral("dataisfile/Data"), "x");
    AppPaths::decideAppPath(base + QStringLiteral("dataisfile"), base + QStringLiteral("prefix/bin/"), user,
                            base + QStringLiteral("prefix/share/pagelark/"), &problem);
    // The space after Data shows that the message names the folder that failed, not just the home.
    // It also proves that the text left from the previous call was replaced.
    EXPECT_TRUE(problem.startsWith(base + QStringLiteral("dataisfile/Data "))) << problem.toStdString();
}

// The memory left is the lower of the system's MemAvailable and the room under the memory limits of
// the process's control group and of every group above it; page cache the kernel gives back first
// does not count as used. A fake /proc and /sys tree stands for the system.
TEST(AvailableMemory, TheLowestOfTheSystemAndEveryControlGroupLimit)
{
    constexpr qint64 MiB = 1 << 20;
    const QByteArray meminfo =
        "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    8388608 kB\n";
    // The same amount as MemAvailable above: 8388608 kB of 1024 bytes is 8192 MiB. MemTotal and
    // MemFree hold other values, so reading the wrong field would show.
    const qint64 system = 8192 * MiB;
    const QByteArray v2 = "0::/user.slice/app.scope\n";
    // Each line is id:controllers:path. Only the line listing memory leads to the version 1
    // limits, so the cpu line before it has to be passed over.
    const QByteArray v1 = "5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n0::/\n";
    const auto n = [](qint64 value) { return QByteArray::number(value) + '\n'; };
    struct Case
    {
        const char *name;
        QList<std::pair<const char *, QByteArray>> files;
        // In bytes. 0 means a limit is used up, while -1 means nothing could be read, so the two
        // must stay distinct.
        qint64 expected;
    };
    // Room in a group is limit - (usage - inactive file cache), never below 0. Version 2 limited
    // gives 300 - (100 - 20) = 220 MiB; nested, the child has 1014 left but the parent only 200 -
    // 150 = 50; over its limit, 300 - 310 becomes 0. Version 1 takes total_inactive_file, not
    // inactive_file: 300 - (290 - 10) = 20. Inside a container the listed path is absent under the
    // mount, so the root's 512 - 12 = 500 counts. Missing files set no limit.
    const QList<Case> cases{
        {"no control group", {{"proc/meminfo", meminfo}}, system},
        {"version 2 limited",
         {{"proc/meminfo", meminfo},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user.slice/app.scope/memory.max", n(300 * MiB)},
          {"sys/fs/cgroup/user.slice/app.scope/memory.current", n(100 * MiB)},
          {"sys/fs/cgroup/user.slice/app.scope/memory.stat", "anon 12\ninactive_file " + n(20 * MiB)}},
         220 * MiB},
        {"version 2 without a limit",
         {{"proc/meminfo", meminfo},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/app.scope/memory.current", n(100 * MiB)}},
         system},
        {"version 2 nested: the parent's limit is nearer",
         {{"proc/meminfo", meminfo},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user.slice/app.scope/memory.max", n(1024 * MiB)},
          {"sys/fs/cgroup/user.slice/app.scope/memory.current", n(10 * MiB)},
          {"sys/fs/cgroup/user.slice/memory.max", n(200 * MiB)},
          {"sys/fs/cgroup/user.slice/memory.current", n(150 * MiB)},
          {"sys/fs/cgroup/memory.max", "max\n"},
          {"sys/fs/cgroup/memory.current", n(4000 * MiB)}},
         50 * MiB},
        {"version 2 over its limit",
         {{"proc/meminfo", meminfo},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user.slice/app.scope/memory.max", n(300 * MiB)},
          {"sys/fs/cgroup/user.slice/app.scope/memory.current", n(310 * MiB)}},
         0},
        {"version 1 limited",
         {{"proc/meminfo", meminfo},
          {"proc/self/cgroup", v1},
          {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", n(300 * MiB)},
          {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", n(290 * MiB)},
          {"sys/fs/cgroup/memory/docker/abc/memory.stat", "inactive_file 1\ntotal_inactive_file " + n(10 * MiB)},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/memory.usage_in_bytes", n(5000 * MiB)}},
         20 * MiB},
        {"version 1 seen from inside its container: the limit at the mount's root",
         {{"proc/meminfo", meminfo},
          {"proc/self/cgroup", v1},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", n(512 * MiB)},
          {"sys/fs/cgroup/memory/memory.usage_in_bytes", n(12 * MiB)}},
         500 * MiB},
        {"control group files missing", {{"proc/meminfo", meminfo}, {"proc/self/cgroup", v2 + v1}}, system},
        {"no MemAvailable",
         {{"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user.slice/app.scope/memory.max", n(300 * MiB)},
          {"sys/fs/cgroup/user.slice/app.scope/memory.current", n(100 * MiB)}},
         200 * MiB},
        {"nothing to read", {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case, so that no limit file from an earlier one lowers the result.
        QTemporaryDir root;
        for (const auto &[name, bytes] : c.files)
            TestFiles::writeFile(root.filePath(QString::fromLatin1(name)), bytes);
        EXPECT_EQ(AvailableMemory::bytesUnder(root.path()), c.expected);
    }
}
