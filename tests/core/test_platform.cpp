#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/WinColor.h"

#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppPaths, TrailingSeparatorIsAddedOnce)
{
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/opt/pagelark")), QStringLiteral("/opt/pagelark/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/opt/pagelark/")), QStringLiteral("/opt/pagelark/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_TRUE(AppPaths::ProgramFolder().endsWith(u'/'));
    EXPECT_FALSE(AppPaths::ProgramFolder().endsWith(QStringLiteral("//")));
}

TEST(AppPaths, PagelarkHomeReplacesTheProgramFolder)
{
    QTemporaryDir dir;
    qputenv("PAGELARK_HOME", dir.path().toLocal8Bit());
    AppPaths::initAppPath();
    EXPECT_EQ(AppPaths::AppPath(), dir.path() + u'/');
    qunsetenv("PAGELARK_HOME");
    AppPaths::initAppPath();
    EXPECT_EQ(AppPaths::AppPath(), AppPaths::ProgramFolder());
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
    EXPECT_TRUE(FontSupport::FontInstalled(QStringLiteral("宋体")));
    EXPECT_TRUE(FontSupport::FontInstalled(QStringLiteral("simsun")));
    EXPECT_TRUE(FontSupport::FontInstalled(QStringLiteral("ar pl uming cn")));
    EXPECT_FALSE(FontSupport::FontInstalled(QStringLiteral("No Such Family 42")));
    EXPECT_FALSE(FontSupport::FontInstalled(QString()));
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
