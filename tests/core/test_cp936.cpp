#include "platform/Cp936Codec.h"

#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

TEST(Cp936, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("第一章 Chapter 1　红楼梦");
    const QByteArray bytes = Cp936::fromUnicode(text);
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

namespace {
QByteArray randomBytes(QRandomGenerator &rng, qsizetype n, const QByteArray &alphabet)
{
    QByteArray out(n, Qt::Uninitialized);
    for (char &b : out)
        b = alphabet[rng.bounded(int(alphabet.size()))];
    return out;
}
} // namespace

TEST(Cp936, Utf16LengthCountsAsTheConverterDoes)
{
    QRandomGenerator rng(936);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(int(rng.bounded(0, 64)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(256));
        EXPECT_EQ(Cp936::utf16Length(bytes), Cp936::toUnicode(bytes).size()) << bytes.toHex().constData();
    }
    EXPECT_EQ(Cp936::utf16Length(QByteArray("ab\xD6\xD0\xB9\xFA")), 4);
}

TEST(Cp936, InPlaceConversionsMatchTheOneShotOnesAcrossBlocks)
{
    // Long enough for several conversion blocks; malformed bytes land on block edges too.
    QRandomGenerator rng(20);
    const QByteArray zhong("\xE4\xB8\xAD");
    QByteArray utf8 = randomBytes(rng, 300000, "ab\r\n") + zhong;
    for (qsizetype i = 0; i + 3 < utf8.size(); i += qsizetype(rng.bounded(1, 50)))
        utf8.replace(i, 3, zhong);
    for (qsizetype at : {qsizetype(65535), qsizetype(65536), qsizetype(131071), qsizetype(200000)})
        utf8[at] = '\x80';
    utf8.replace(100000, 4, "\xF0\x9F\x98\x80");
    QByteArray buf = "xyz" + utf8;
    const qsizetype n = Cp936::utf8ToCp936InPlace(buf.data(), 3, utf8.size());
    EXPECT_EQ(buf.left(n), Cp936::fromUtf8(utf8));

    const QString text = QString::fromUtf8(utf8);
    for (bool bigEndian : {false, true}) {
        QByteArray units(2 + text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const ushort u = text[i].unicode();
            units[2 + 2 * i + (bigEndian ? 1 : 0)] = char(u & 0xFF);
            units[2 + 2 * i + (bigEndian ? 0 : 1)] = char(u >> 8);
        }
        const qsizetype m = Cp936::utf16ToCp936InPlace(units.data(), 2, text.size(), bigEndian);
        EXPECT_EQ(units.left(m), Cp936::fromUnicode(text)) << bigEndian;
    }
}

TEST(Cp936, MalformedUtf8GivesOneQuestionMarkPerMaximalSubpartInPlace)
{
    struct Case
    {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {QByteArray("a\xE4\xB8"), QByteArray("a?")},
        {QByteArray("\xE4\xB8z"), QByteArray("?z")},
        {QByteArray("\xE4\xB8\xE4\xB8\xAD"), QByteArray("?\xD6\xD0")},
        {QByteArray("\xF0\x9F\x98z"), QByteArray("?z")},
        {QByteArray("\xC3"), QByteArray("?")},
        {QByteArray("\xE0\x80\x80"), QByteArray("???")},      // overlong: E0 takes A0..BF only
        {QByteArray("\xF4\x90\x80\x80"), QByteArray("????")}, // above U+10FFFF
        {QByteArray("\xED\xA0\x80"), QByteArray("???")},      // a surrogate
        {QByteArray("\xF8\x88\x80\x80\x80"), QByteArray("?????")},
        {QByteArray("\xEF\xBF\xBD"), QByteArray("?")}, // U+FFFD itself is not in the code page
    };
    for (const Case &c : cases) {
        QByteArray buf = c.in;
        const qsizetype n = Cp936::utf8ToCp936InPlace(buf.data(), 0, buf.size());
        EXPECT_EQ(buf.left(n), c.out) << c.in.toHex().constData();
        EXPECT_EQ(Cp936::fromUtf8(c.in), c.out) << c.in.toHex().constData();
    }
}

TEST(Cp936, InPlaceConversionsMatchOnRandomInput)
{
    // Bytes biased to leads and continuations, units biased to surrogates: the malformed cases.
    QRandomGenerator rng(5);
    QByteArray alphabet("a\r");
    for (int b = 0x80; b <= 0xFF; b += 3)
        alphabet += char(b);
    alphabet += "\xE4\xB8\xAD\xED\xA0\xF0\xF4\x8F\x90\xBF\xC2\xC1";
    for (int round = 0; round < 300; ++round) {
        const QByteArray utf8 = randomBytes(rng, rng.bounded(0, 40), alphabet);
        QByteArray buf = utf8;
        const qsizetype n = Cp936::utf8ToCp936InPlace(buf.data(), 0, buf.size());
        ASSERT_EQ(buf.left(n), Cp936::fromUtf8(utf8)) << utf8.toHex().constData();

        QString units;
        for (int i = int(rng.bounded(0, 20)); i > 0; --i) {
            const ushort picks[] = {0x41, 0x4E2D, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0x200B, 0xFFFD, 0x20AC, 0xE000};
            units += QChar(picks[rng.bounded(int(std::size(picks)))]);
        }
        QByteArray le(units.size() * 2, Qt::Uninitialized);
        std::memcpy(le.data(), units.utf16(), size_t(le.size()));
        const qsizetype m = Cp936::utf16ToCp936InPlace(le.data(), 0, units.size(), false);
        ASSERT_EQ(le.left(m), Cp936::fromUnicode(units)) << units.toStdU16String().size();
    }
}

TEST(Cp936, BmpTableHoldsWhatTheConverterGivesForEveryCharacter)
{
    const quint16 *table = Cp936::bmpTable();
    ASSERT_NE(table, nullptr);
    int doubles = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QByteArray bytes = c == 0 ? QByteArray(1, '\0') : Cp936::fromUnicode(QString(QChar(char16_t(c))));
        ASSERT_TRUE(bytes.size() == 1 || bytes.size() == 2) << unsigned(c);
        const quint16 expected =
            bytes.size() == 1
                ? quint16(static_cast<unsigned char>(bytes[0]))
                : quint16((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]));
        ASSERT_EQ(table[c], expected) << std::hex << unsigned(c);
        doubles += bytes.size() == 2;
    }
    EXPECT_GT(doubles, 21000); // the code page's double-byte characters, not a table of "?"
}
