/*
 * Checks the names given to exported pictures: padded page rows, the way back from a row to its
 * page, the test for forbidden characters and the joined path. The text from pageRowText is read
 * by pageIndexOfItem and built into the path by pictureFileName, so all three depend on its form.
 * Pages count from 1 in the text and from 0 as an index.
 */
#include "export/ExportNaming.h"
#include "platform/Cp936Codec.h"

#include <gtest/gtest.h>

using namespace ExportNaming;

TEST(ExportNaming, PadNumber)
{
    EXPECT_EQ(padNumber(7, 3), QStringLiteral("007"));
    EXPECT_EQ(padNumber(250, 3), QStringLiteral("250"));
    // The width is a minimum: a longer number is never cut.
    EXPECT_EQ(padNumber(1234, 2), QStringLiteral("1234"));
    EXPECT_EQ(padNumber(5, 0), QStringLiteral("5"));
}

TEST(ExportNaming, NameBeforeDot)
{
    // The first dot ends the name, not the last, so "my.book.txt" gives "my" and a leading dot
    // leaves nothing.
    EXPECT_EQ(nameBeforeDot(QStringLiteral("my.book.txt")), QStringLiteral("my"));
    EXPECT_EQ(nameBeforeDot(QStringLiteral("红楼梦.txt")), QStringLiteral("红楼梦"));
    EXPECT_EQ(nameBeforeDot(QStringLiteral("README")), QStringLiteral("README"));
    EXPECT_EQ(nameBeforeDot(QStringLiteral(".hidden")), QString());
}

TEST(ExportNaming, RowsHaveTheDigitsOfThePageCount)
{
    EXPECT_EQ(pageRowText(1, 1), QStringLiteral("第1页"));
    EXPECT_EQ(pageRowText(9, 9), QStringLiteral("第9页"));
    // The width comes from the page count: 10 has two digits, so page 1 becomes 01 and the rows
    // sort in page order even as text.
    EXPECT_EQ(pageRowText(1, 10), QStringLiteral("第01页"));
    EXPECT_EQ(pageRowText(10, 10), QStringLiteral("第10页"));
    EXPECT_EQ(pageRowText(1, 250), QStringLiteral("第001页"));
    EXPECT_EQ(pageRowText(250, 250), QStringLiteral("第250页"));
}

TEST(ExportNaming, PageIndexOfItem)
{
    EXPECT_EQ(pageIndexOfItem(QStringLiteral("第1页")), 0);
    EXPECT_EQ(pageIndexOfItem(QStringLiteral("第03页")), 2);
    EXPECT_EQ(pageIndexOfItem(QStringLiteral("第250页")), 249);
    // Text without a number gives -1, which cannot be mistaken for the first page, index 0.
    EXPECT_EQ(pageIndexOfItem(QStringLiteral("第x页")), -1);
    EXPECT_EQ(pageIndexOfItem(QStringLiteral("第页")), -1);
    EXPECT_EQ(pageIndexOfItem(QString()), -1);
    // Bytes, not characters, are cut: any two-byte first and last character will do.
    EXPECT_EQ(pageIndexOfItem(QStringLiteral("页12第")), 11);
}

TEST(ExportNaming, IsValidFileNameReadsCharacters)
{
    struct Case
    {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QString(), true},
        {QStringLiteral("東方"), true}, // 東 is 96 7C: its trail byte is the code of "|"
        {QStringLiteral("運氣"), true}, // 運 is DF 5C: its trail byte is the code of "\"
        {QStringLiteral("story"), true},
        {QStringLiteral("红楼梦 第一回"), true},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("c:x"), false},
        {QStringLiteral("why?"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("*"), false},
        {QStringLiteral("<a"), false},
        {QStringLiteral("a>"), false},
        {QStringLiteral("say \"hi\""), false},
        {QStringLiteral("a|b"), false},
        {QStringLiteral("東|"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidFileName(c.text), c.valid) << c.text.toStdString();
    // Confirms what the 東 and 運 cases rest on: with other bytes they would pass without testing
    // trail bytes.
    EXPECT_EQ(Cp936::fromUnicode(QStringLiteral("東")), QByteArray("\x96\x7C"));
    EXPECT_EQ(Cp936::fromUnicode(QStringLiteral("運")), QByteArray("\xDF\x5C"));
    // A lone lead byte at the end is a character of its own, not a pair with nothing.
    EXPECT_TRUE(isValidFileName(QByteArray("ab\xB0")));
    // The lone lead byte must not hide the backslash before it.
    EXPECT_FALSE(isValidFileName(QByteArray("\\\xB0")));
}

TEST(ExportNaming, PictureFileNames)
{
    // The folder may come with or without its closing slash; the result has exactly one either
    // way.
    EXPECT_EQ(pictureFileName(QStringLiteral("/tmp/out/"), QStringLiteral("story"), QStringLiteral("第03页"),
                              PictureFormat::Png),
              QStringLiteral("/tmp/out/story_第03页.png"));
    EXPECT_EQ(pictureFileName(QStringLiteral("/tmp/out"), QStringLiteral("story"), QStringLiteral("第10页"),
                              PictureFormat::Png),
              QStringLiteral("/tmp/out/story_第10页.png"));
    EXPECT_EQ(
        pictureFileName(QStringLiteral("/books"), QStringLiteral("novel"), pageRowText(7, 250), PictureFormat::Jpeg),
        QStringLiteral("/books/novel_第007页.jpg"));
    // An empty book name, as nameBeforeDot gives for ".hidden", still leaves the underscore.
    EXPECT_EQ(pictureFileName(QStringLiteral("/b/"), QString(), QStringLiteral("第1页"), PictureFormat::Gif),
              QStringLiteral("/b/_第1页.gif"));
    EXPECT_EQ(pictureExtension(PictureFormat::Bmp), QStringLiteral(".bmp"));
}
