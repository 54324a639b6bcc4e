/*
 * Checks how settings travel between an Options object and the bytes of an Options.ini file.
 * Reading tests put bytes into a temporary folder, open them through IniFile and let readOptions
 * turn the text into numbers, switches and names; writing tests go the other way and compare the
 * raw file. parseIniInteger is tested on its own, with -1 as the fallback for text that is no
 * number.
 */
#include "TestFiles.h"
#include "settings/IniFile.h"
#include "settings/Options.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The exact bytes writeOptions produces from Options() when no file exists yet. The comparison is
// bytewise, so changing a default, the order of keys or a line ending means changing this text
// too. HeaderChapterTitle and ReopenLastBook are not in it: the last test gets them from
// writeAllOptions.
const QByteArray kDefaultFile = "[VIEWER]\r\n"
                                "HisFileCount=10\r\n"
                                "HisFolderCount=10\r\n"
                                "ClearFileHis=0\r\n"
                                "ClearFolderHis=0\r\n"
                                "AutoLocation=1\r\n"
                                "AutoOpenNext=1\r\n"
                                "SmoothFont=1\r\n"
                                "ShowMarkInPage=1\r\n"
                                "Color=10329501\r\n"
                                "[PAGE]\r\n"
                                "Color=16777215\r\n"
                                "UseBg=0\r\n"
                                "BgFile=\r\n"
                                "LineSpacing=6\r\n"
                                "ScrollSpeed=1000\r\n"
                                "[TEXTFONT]\r\n"
                                "Name=\xCB\xCE\xCC\xE5\r\n" // 宋体 in code page 936
                                "Size=11\r\n"
                                "Color=0\r\n"
                                "Bold=0\r\n"
                                "Italic=0\r\n"
                                "Underline=0\r\n"
                                "StrikeOut=0\r\n";

// Spells the expected values out, so a default changed by accident in Options fails here. Keep
// them in step with kDefaultFile.
void expectDefaults(const Options &o)
{
    const Options d;
    EXPECT_EQ(o.HisFileCount, 10);
    EXPECT_EQ(o.HisFolderCount, 10);
    EXPECT_FALSE(o.ClearFileHis);
    EXPECT_FALSE(o.ClearFolderHis);
    EXPECT_TRUE(o.AutoLocation);
    EXPECT_TRUE(o.AutoOpenNext);
    EXPECT_TRUE(o.SmoothFont);
    EXPECT_TRUE(o.ShowMarkInPage);
    EXPECT_EQ(o.ViewColor, 10329501);
    EXPECT_EQ(o.PageColor, 16777215);
    EXPECT_FALSE(o.UseBg);
    EXPECT_EQ(o.BgFile, QString());
    EXPECT_EQ(o.LineSpacing, 6);
    EXPECT_EQ(o.ScrollSpeed, 1000);
    EXPECT_EQ(o.FontName, QStringLiteral("宋体"));
    EXPECT_EQ(o.FontSize, 11);
    EXPECT_EQ(o.FontColor, 0);
    EXPECT_FALSE(o.Bold || o.Italic || o.Underline || o.StrikeOut);
}

} // namespace

TEST(IniInteger, Forms)
{
    struct Case
    {
        const char *text;
        int expected;
    };
    // A sign comes before the 0x or $ prefix, so -$10 is -16 while 0x-5 is refused. Hex digits may
    // fill all 32 bits and wrap into the negative range: 0x80000000 is INT_MIN. Decimal has to fit
    // a signed int, so 2147483648 falls back, as does $100000000 with its 33 bits. Text after the
    // digits spoils the whole value, as in 12abc. For $FFFFFFFF the wrapped result and the
    // fallback are both -1.
    const Case cases[] = {
        {"20", 20},
        {"0x14", 20},
        {"0X14", 20},
        {"$14", 20},
        {"$ff", 255},
        {"-5", -5},
        {"+7", 7},
        {"-$10", -16},
        {"0x", -1},
        {"0", 0},
        {"00012", 12},
        {"$FFFFFFFF", -1},
        {"0x80000000", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", -1},
        {"$100000000", -1},
        {"", -1},
        {"abc", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"0x-5", -1},
        {"$", -1},
        {"-", -1},
        {"0xG", -1},
        {"1.5", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseIniInteger(c.text, -1), c.expected) << c.text;
}

TEST(Options, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    expectDefaults(readOptions(IniFile(dir.filePath(QStringLiteral("Options.ini")))));
}

TEST(Options, DefaultsWrittenInOrder)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Options.ini")));
    ASSERT_TRUE(writeOptions(ini, Options()));
    EXPECT_EQ(TestFiles::read(ini.path()), kDefaultFile);
    // Writing again changes nothing, and the file reads back as the defaults.
    ASSERT_TRUE(writeOptions(ini, readOptions(ini)));
    EXPECT_EQ(TestFiles::read(ini.path()), kDefaultFile);
}

TEST(Options, HandWrittenValues)
{
    QTemporaryDir dir;
    // Each value is a legal but less usual spelling or a word that is no number. The section name
    // is in lower case, Color is in quotes and BgFile has blanks around it, so these depend on the
    // reading rules of IniFile as well as on the conversion.
    const QString path = TestFiles::write(dir, QStringLiteral("Options.ini"),
                                          "[viewer]\r\n"
                                          "HisFileCount=0x14\r\n"
                                          "HisFolderCount=$1E\r\n"
                                          "ClearFileHis=2\r\n"
                                          "SmoothFont=yes\r\n"
                                          "ShowMarkInPage=on\r\n"
                                          "AutoLocation=0\r\n"
                                          "Color=\"255\"\r\n"
                                          "[PAGE]\r\n"
                                          "UseBg=true\r\n"
                                          "BgFile= \xD6\xBD.bmp \r\n" // 纸.bmp
                                          "LineSpacing=25\r\n"
                                          "ScrollSpeed=200\r\n"
                                          "[TEXTFONT]\r\n"
                                          "Name=\xBA\xDA\xCC\xE5\r\n" // 黑体
                                          "Size=30\r\n"
                                          "Color=0x0000FF\r\n"
                                          "Bold=-1\r\n"
                                          "Italic=nonsense\r\n");
    const Options o = readOptions(IniFile(path));
    EXPECT_EQ(o.HisFileCount, 20);
    EXPECT_EQ(o.HisFolderCount, 30);
    // Switches are read as integers: 2 here and -1 for Bold both count as on.
    EXPECT_TRUE(o.ClearFileHis);
    EXPECT_TRUE(o.SmoothFont); // a word keeps the default
    EXPECT_TRUE(o.ShowMarkInPage);
    EXPECT_FALSE(o.AutoLocation);
    EXPECT_EQ(o.ViewColor, 255);
    EXPECT_FALSE(o.UseBg); // a word keeps the default false
    EXPECT_EQ(o.BgFile, QStringLiteral("纸.bmp"));
    // 25, 200 and the 30 points below come back as written; reading does not pull them into a
    // narrower range.
    EXPECT_EQ(o.LineSpacing, 25);
    EXPECT_EQ(o.ScrollSpeed, 200);
    EXPECT_EQ(o.FontName, QStringLiteral("黑体"));
    EXPECT_EQ(o.FontSize, 30);
    EXPECT_EQ(o.FontColor, 255);
    EXPECT_TRUE(o.Bold);
    EXPECT_FALSE(o.Italic);
}

TEST(Options, SaveKeepsForeignLinesAndWritesCp936)
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("Options.ini"),
                                          "; my notes \xC4\xE3\xBA\xC3\r\n" // 你好
                                          "[Plugins]\r\n"
                                          "Enabled=1\r\n"
                                          "[VIEWER]\r\n"
                                          "Theme=dark\r\n"
                                          "HisFileCount=12\r\n");
    IniFile ini(path);
    // Starts from what the file holds: saving a fresh Options() would turn HisFileCount from 12
    // into 10.
    Options o = readOptions(ini);
    EXPECT_EQ(o.HisFileCount, 12);
    o.FontName = QStringLiteral("楷体");
    o.BgFile = QStringLiteral("宣纸.bmp");
    ASSERT_TRUE(writeOptions(ini, o));
    const QByteArray bytes = TestFiles::read(path);
    // HisFileCount is replaced where it stands, and HisFolderCount, absent before, follows the
    // last line of its section. The comment, the unknown section and the unknown key Theme keep
    // their bytes and places.
    EXPECT_TRUE(bytes.startsWith("; my notes \xC4\xE3\xBA\xC3\r\n[Plugins]\r\nEnabled=1\r\n[VIEWER]\r\nTheme=dark\r\n"
                                 "HisFileCount=12\r\nHisFolderCount=10\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nName=\xBF\xAC\xCC\xE5\r\n"));       // 楷体
    EXPECT_TRUE(bytes.contains("\r\nBgFile=\xD0\xFB\xD6\xBD.bmp\r\n")); // 宣纸.bmp
    const Options back = readOptions(ini);
    EXPECT_EQ(back.FontName, QStringLiteral("楷体"));
    EXPECT_EQ(back.BgFile, QStringLiteral("宣纸.bmp"));
}

TEST(Options, CorruptFilesGiveDefaults)
{
    QTemporaryDir dir;
    QByteArray garbage;
    // 7919 is odd, so the sequence runs through all 256 byte values before it repeats, and 4096
    // bytes hold each value 16 times. The data is the same in every run, and 4095 * 7919 stays far
    // below INT_MAX.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    // Known key names with no section above them: if they counted, HisFileCount would read as 20
    // instead of 10.
    const QByteArray noSections = "HisFileCount=20\r\nSize=30\r\nColor=0\r\n";
    QByteArray hugeLine = "[VIEWER]\r\nJunk=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\nHisFileCount=25\r\n";
    for (const QByteArray &bytes : {garbage, noSections}) {
        const QString path = TestFiles::write(dir, QStringLiteral("Options.ini"), bytes);
        expectDefaults(readOptions(IniFile(path)));
    }
    // A 10 MB line costs nothing but time; the keys after it still read.
    const QString path = TestFiles::write(dir, QStringLiteral("Options.ini"), hugeLine);
    const Options o = readOptions(IniFile(path));
    EXPECT_EQ(o.HisFileCount, 25);
    EXPECT_EQ(o.FontSize, 11);
}

TEST(Options, FailingSaveStopsAndReports)
{
    QTemporaryDir dir;
    const QString blocker = TestFiles::write(dir, QStringLiteral("file"), "x");
    // The folder part of this path is a regular file, so the ini file cannot be created.
    // writeOptions has to return false, and the blocking file keeps its single byte.
    IniFile ini(blocker + QStringLiteral("/Options.ini"));
    EXPECT_FALSE(writeOptions(ini, Options()));
    EXPECT_EQ(TestFiles::read(blocker), QByteArray("x"));
}

// 页眉显示章节名 is off by default and kept as HeaderChapterTitle in [VIEWER] after the reopen switch.
TEST(Options, HeaderChapterTitleIsOffByDefaultAndKeptInViewer)
{
    EXPECT_FALSE(Options().HeaderChapterTitle);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Options.ini")));
    Options on;
    on.HeaderChapterTitle = true;
    ASSERT_TRUE(writeAllOptions(ini, on));
    const QByteArray written = TestFiles::read(ini.path());
    // Checks the place as well as the value: the key has to follow ReopenLastBook directly, whose
    // 1 is the default because only HeaderChapterTitle was changed.
    EXPECT_TRUE(written.contains("ReopenLastBook=1\r\nHeaderChapterTitle=1\r\n")) << written.constData();
    EXPECT_TRUE(readOptions(ini).HeaderChapterTitle);
    const QString hand = TestFiles::write(dir, QStringLiteral("Hand.ini"), "[VIEWER]\r\nHeaderChapterTitle=0\r\n");
    EXPECT_FALSE(readOptions(IniFile(hand)).HeaderChapterTitle);
}
