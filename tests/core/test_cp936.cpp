/*
 * Checks that Cp936 turns text into code page 936 bytes and back without loss where a mapping
 * exists, and that each character or cut sequence it cannot map comes out as one "?". Expected
 * bytes are written as literals for the converters. The last test holds the BMP lookup table to
 * fromUnicode, so that the two ways of converting a character cannot drift apart.
 */
#include "platform/Cp936Codec.h"

#include <gtest/gtest.h>

TEST(Cp936, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("第一章 Chapter 1　红楼梦");
    const QByteArray bytes = Cp936::fromUnicode(text);
    // 第 is B5 DA. A round trip alone would also pass if both directions shared the same wrong
    // mapping.
    EXPECT_EQ(bytes.left(2), QByteArray("\xB5\xDA"));
    EXPECT_EQ(Cp936::toUnicode(bytes), text);
}

TEST(Cp936, UnmappableCharactersBecomeQuestionMarks)
{
    struct Case
    {
        QString in;
        QByteArray out;
    };
    const Case cases[] = {
        {QStringLiteral("a\u200Bb"), QByteArray("a?b")},         // default-ignorable, not dropped
        {QStringLiteral("a\u00ADb"), QByteArray("a?b")},         // soft hyphen
        {QString::fromUcs4(U"x\U0001F600y"), QByteArray("x?y")}, // outside the code page
        {QStringLiteral("\u0E01"), QByteArray("?")},             // Thai
    };
    for (const Case &c : cases)
        EXPECT_EQ(Cp936::fromUnicode(c.in), c.out) << c.in.toStdString();
}

TEST(Cp936, GbkCharactersOutsideGb2312Survive)
{
    // 镕 and 堃 are in GBK but not in GB2312.
    const QString text = QStringLiteral("朱镕基 堃");
    EXPECT_EQ(Cp936::toUnicode(Cp936::fromUnicode(text)), text);
    EXPECT_FALSE(Cp936::fromUnicode(text).contains('?'));
}

TEST(Cp936, MalformedUtf8BecomesQuestionMark)
{
    EXPECT_EQ(Cp936::fromUtf8(QByteArray("a\xE4\xB8")), QByteArray("a?")); // one per cut sequence
    EXPECT_EQ(Cp936::fromUtf8(QByteArray("\xE4\xB8\xAD")), QByteArray("\xD6\xD0"));
}

TEST(Cp936, BmpTableHoldsWhatTheConverterGivesForEveryCharacter)
{
    const quint16 *table = Cp936::bmpTable();
    ASSERT_NE(table, nullptr);
    int doubles = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        // Surrogates are halves of a pair and no characters by themselves, so their table entries
        // are not compared.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QByteArray bytes = c == 0 ? QByteArray(1, '\0') : Cp936::fromUnicode(QString(QChar(char16_t(c))));
        ASSERT_TRUE(bytes.size() == 1 || bytes.size() == 2) << unsigned(c);
        // A double-byte entry keeps the lead byte in the high half: 中, bytes D6 D0, is 0xD6D0.
        const quint16 expected =
            bytes.size() == 1
                ? quint16(static_cast<unsigned char>(bytes[0]))
                : quint16((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]));
        ASSERT_EQ(table[c], expected) << std::hex << unsigned(c);
        doubles += bytes.size() == 2;
    }
    EXPECT_GT(doubles, 21000); // the code page's double-byte characters, not a table of "?"
}
