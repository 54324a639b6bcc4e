#include "TestFiles.h"
#include "settings/IniFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct IniFixture : ::testing::Test
{
    QTemporaryDir dir;
    QString path() const
    {
        return dir.filePath(QStringLiteral("Options.ini"));
    }
    QString make(const QByteArray &bytes) const
    {
        return TestFiles::write(dir, QStringLiteral("Options.ini"), bytes);
    }
};

QByteArray valueOf(const IniFile &ini, const char *section, const char *key)
{
    const auto v = ini.readValue(section, key);
    return v ? *v : QByteArray("<missing>");
}

} // namespace

TEST_F(IniFixture, MissingFileReadsAsEmpty)
{
    IniFile ini(path());
    EXPECT_FALSE(ini.readValue("VIEWER", "Color").has_value());
}

TEST_F(IniFixture, ReadingRules)
{
    make("; comment=not a key\r\n"
         "Loose=outside any section\r\n"
         "[viewer]\r\n"
         "  hisfilecount =  20  \r\n"
         "HisFileCount=30\r\n"
         "Quoted=\"  spaced  \"\r\n"
         "Single='x'\r\n"
         "Unbalanced=\"abc\r\n"
         "OneQuote=\"\r\n"
         "Empty=\r\n"
         "NoEquals\r\n"
         "[PAGE]\n"
         "BgFile=a=b.bmp\n"
         "[ VIEWER ]\r\n"
         "Second=only in the second section\r\n");
    IniFile ini(path());
    struct Case
    {
        const char *section;
        const char *key;
        QByteArray expected;
    };
    const Case cases[] = {
        {"VIEWER", "HisFileCount", "20"},   // case-blind names, blanks trimmed, first wins
        {"Viewer", "QUOTED", "  spaced  "}, // one pair of quotes removed, inner blanks kept
        {"VIEWER", "Single", "x"},          // single quotes too
        {"VIEWER", "Unbalanced", "\"abc"},  // quotes that do not pair stay
        {"VIEWER", "OneQuote", "\""},        {"VIEWER", "Empty", ""},
        {"VIEWER", "NoEquals", "<missing>"}, // a line without "=" is no key
        {"VIEWER", "Loose", "<missing>"},    // keys before the first section belong to none
        {"PAGE", "BgFile", "a=b.bmp"},       // LF-only lines, value up to the line end
        {"VIEWER", "Second", "<missing>"},   // only the first section of a name counts
        {"TEXTFONT", "Name", "<missing>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueOf(ini, c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFixture, ValueIsCutAt2047Bytes)
{
    const QByteArray longValue(3000, 'a');
    make("[S]\r\nK=" + longValue + "\r\nNext=1\r\n");
    IniFile ini(path());
    EXPECT_EQ(valueOf(ini, "S", "K"), QByteArray(2047, 'a'));
    EXPECT_EQ(valueOf(ini, "S", "Next"), "1");
}

TEST_F(IniFixture, Cp936NamesMatchExactlyBeyondAscii)
{
    // "宋" is D6 CE: its trail byte is an ASCII letter and must not fold to "n".
    make("[\xD6\xCE]\r\nK=upper\r\n[\xD6n]\r\nK=lower\r\n");
    IniFile ini(path());
    EXPECT_EQ(valueOf(ini, "\xD6\xCE", "K"), "upper");
    EXPECT_EQ(valueOf(ini, "\xD6n", "K"), "lower");
    EXPECT_EQ(valueOf(ini, "\xD6N", "K"), "<missing>");
}

TEST_F(IniFixture, Utf8SignatureDoesNotHideFirstSection)
{
    make("\xEF\xBB\xBF[VIEWER]\r\nColor=5\r\n");
    EXPECT_EQ(valueOf(IniFile(path()), "VIEWER", "Color"), "5");
}

TEST_F(IniFixture, WriteKeepsEverythingElseByteForByte)
{
    const QByteArray before = "; settings\r\n"
                              "[Other]\r\n"
                              "Keep = \xCB\xCE\xCC\xE5 \r\n"
                              "\r\n"
                              "[viewer]\r\n"
                              "Unknown=7\r\n"
                              "color = 1\r\n"
                              "Color=2\r\n"
                              "\r\n"
                              "[PAGE]\n"
                              "UseBg=1";
    make(before);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeValue("VIEWER", "Color", "255"));               // replaces the first duplicate in place
    ASSERT_TRUE(ini.writeValue("VIEWER", "HisFileCount", "10"));         // new key after the section's last line
    ASSERT_TRUE(ini.writeValue("PAGE", "BgFile", "\xCB\xCE.bmp"));       // section ending without a line break
    ASSERT_TRUE(ini.writeValue("TEXTFONT", "Name", "\xCB\xCE\xCC\xE5")); // new section at the end
    EXPECT_EQ(TestFiles::read(path()), QByteArray("; settings\r\n"
                                                  "[Other]\r\n"
                                                  "Keep = \xCB\xCE\xCC\xE5 \r\n"
                                                  "\r\n"
                                                  "[viewer]\r\n"
                                                  "Unknown=7\r\n"
                                                  "Color=255\r\n"
                                                  "Color=2\r\n"
                                                  "HisFileCount=10\r\n"
                                                  "\r\n"
                                                  "[PAGE]\n"
                                                  "UseBg=1\r\n"
                                                  "BgFile=\xCB\xCE.bmp\r\n"
                                                  "[TEXTFONT]\r\n"
                                                  "Name=\xCB\xCE\xCC\xE5\r\n"));
    EXPECT_EQ(valueOf(ini, "Other", "Keep"), "\xCB\xCE\xCC\xE5");
}

TEST_F(IniFixture, WriteCreatesMissingFile)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeValue("VIEWER", "A", "1"));
    ASSERT_TRUE(ini.writeValue("VIEWER", "B", "2"));
    ASSERT_TRUE(ini.writeValue("PAGE", "C", "3"));
    EXPECT_EQ(TestFiles::read(path()), QByteArray("[VIEWER]\r\nA=1\r\nB=2\r\n[PAGE]\r\nC=3\r\n"));
}

TEST_F(IniFixture, LineBreaksInValuesCannotSplitTheLine)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeValue("S", "K", "a\r\n[X]\nb"));
    EXPECT_EQ(valueOf(ini, "S", "K"), "a  [X] b");
    EXPECT_EQ(valueOf(ini, "X", "b"), "<missing>");
}

TEST_F(IniFixture, FailedWriteReportsAndLeavesNothingBehind)
{
    // A path through a regular file cannot be created (ENOTDIR).
    const QString blocker = TestFiles::write(dir, QStringLiteral("file"), "x");
    IniFile through(blocker + QStringLiteral("/Options.ini"));
    EXPECT_FALSE(through.writeValue("S", "K", "1"));

    // A folder where the file is expected: not replaced, not read as a file.
    QDir(dir.path()).mkdir(QStringLiteral("Options.ini"));
    IniFile folder(path());
    EXPECT_FALSE(folder.writeValue("S", "K", "1"));
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_FALSE(folder.readValue("S", "K").has_value());
}
