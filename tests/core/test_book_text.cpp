#include "platform/BookTextCodec.h"
#include "platform/Cp936Codec.h"

#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

namespace {

QByteArray randomBytes(QRandomGenerator &rng, qsizetype n, const QByteArray &alphabet)
{
    QByteArray out(n, Qt::Uninitialized);
    for (char &b : out)
        b = alphabet[rng.bounded(int(alphabet.size()))];
    return out;
}

// Code points, a pair of surrogates counting once.
qsizetype codePoints(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace

// What iconv -f UTF-8 -t GB18030 writes for each, and read back as the same character.
TEST(BookText, CharactersBeyondCodePage936TakeTheirGb18030Codes)
{
    struct Case
    {
        const char *what;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"GBK characters keep their two bytes", QStringLiteral("中文a"),
         QByteArray("\xD6\xD0\xCE\xC4"
                    "a")},
        {"CJK extension A (a GB18030 pair)", QStringLiteral("䶮"), QByteArray("\xFE\x9F")},
        {"CJK extension B", QString::fromUcs4(U"\U00020BB7"), QByteArray("\x95\x34\xB2\x35")},
        {"emoji", QString::fromUcs4(U"\U0001F600"), QByteArray("\x94\x39\xFC\x36")},
        {"Latin with diacritics", QStringLiteral("éḿǹ"), QByteArray("\xA8\xA6\xA8\xBC\xA8\xBF")},
        {"U+FFFD", QStringLiteral("\uFFFD"), QByteArray("\x84\x31\xA4\x37")},
        {"soft hyphen", QStringLiteral("\u00AD"), QByteArray("\x81\x30\x85\x32")},
        {"Thai", QStringLiteral("\u0E01"), QByteArray("\x81\x32\xCE\x39")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BookText::fromUnicode(c.text).toHex(), c.bytes.toHex()) << c.what;
        EXPECT_EQ(BookText::fromUtf8(c.text.toUtf8()).toHex(), c.bytes.toHex()) << c.what;
        EXPECT_EQ(BookText::toUnicode(c.bytes), c.text) << c.what;
        EXPECT_EQ(BookText::characterCount(c.bytes), codePoints(c.text)) << c.what;
        EXPECT_EQ(BookText::utf16Length(c.bytes), c.text.size()) << c.what;
    }
    // A lone surrogate is the only character no book text holds.
    EXPECT_EQ(BookText::fromUnicode(QStringView(u"a\xD800"
                                                "b")),
              QByteArray("a?b"));
}

// Where the two readings differ: code page 936's real characters, GB18030's where code page 936
// has only a private-use code point; the user-defined area alike in both.
TEST(BookText, ReadsCodePage936WhereItNamesACharacter)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        char16_t unit;
    };
    const Case cases[] = {
        {"single 0x80: the euro sign", QByteArray("\x80"), 0x20AC},
        {"single 0xFF", QByteArray("\xFF"), 0xF8F5},
        {"A8BC: m with acute, private in code page 936", QByteArray("\xA8\xBC"), 0x1E3F},
        {"FE55: extension A, private in code page 936", QByteArray("\xFE\x55"), 0x3473},
        {"user-defined AAA1", QByteArray("\xAA\xA1"), 0xE000},
        {"user-defined F8A1", QByteArray("\xF8\xA1"), 0xE234},
    };
    for (const Case &c : cases) {
        const QString text = BookText::toUnicode(c.bytes);
        ASSERT_EQ(text.size(), 1) << c.what;
        EXPECT_EQ(text[0].unicode(), c.unit) << c.what;
    }
    // The euro sign keeps code page 936's single byte, so converted books keep their bytes.
    EXPECT_EQ(BookText::fromUnicode(u"€"), QByteArray("\x80"));
}

// Every character code page 936 holds, and reads back as itself, keeps its bytes: a GBK book is
// its own text and a converted book of such characters is what it always was.
TEST(BookText, KeepsCodePage936BytesForEveryCharacterItHolds)
{
    const quint16 *cp936 = Cp936::bmpTable();
    const quint16 *table = BookText::bmpTable();
    ASSERT_NE(cp936, nullptr);
    ASSERT_NE(table, nullptr);
    int kept = 0;
    int wide = 0;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString ch{QChar(char16_t(c))};
        const QByteArray bytes = BookText::fromUnicode(ch);
        ASSERT_EQ(BookText::toUnicode(bytes), ch) << std::hex << unsigned(c);
        if (table[c] == BookText::Wide) {
            ++wide;
            continue;
        }
        ASSERT_EQ(table[c], cp936[c]) << std::hex << unsigned(c);
        ++kept;
    }
    EXPECT_GT(kept, 21000);
    EXPECT_GT(wide, 39000); // the rest of the BMP
}

TEST(BookText, CountsAsTheConverterDoes)
{
    QRandomGenerator rng(18030);
    QByteArray alphabet("a0 9");
    for (int b : {0x80, 0x81, 0x84, 0x90, 0x95, 0xA1, 0xB5, 0xD6, 0xFE, 0xFF, 0x40, 0x7F})
        alphabet += char(b);
    for (int round = 0; round < 500; ++round) {
        const QByteArray bytes = randomBytes(rng, rng.bounded(0, 64), alphabet);
        const QString text = BookText::toUnicode(bytes);
        ASSERT_EQ(BookText::utf16Length(bytes), text.size()) << bytes.toHex().constData();
        ASSERT_EQ(BookText::characterCount(bytes), codePoints(text)) << bytes.toHex().constData();
    }
}

TEST(BookText, StartsCharacterFindsTheCharactersOfALine)
{
    // 第, 1, a character of extension B, a four-byte code, 中: they start at 0, 2, 3, 7 and 11.
    const QByteArray line = QByteArray("\xB5\xDA"
                                       "1"
                                       "\x95\x34\xB2\x35"
                                       "\x81\x30\x81\x30"
                                       "\xD6\xD0");
    const auto *t = reinterpret_cast<const unsigned char *>(line.constData());
    const bool starts[] = {true, false, true, true, false, false, false, true, false, false, false, true, false};
    ASSERT_EQ(std::size(starts), size_t(line.size()));
    for (qsizetype pos = 0; pos < line.size(); ++pos)
        EXPECT_EQ(BookText::startsCharacter(t, 0, pos, line.size()), starts[pos]) << pos;
}

TEST(BookText, MalformedUtf8GivesOneQuestionMarkPerMaximalSubpart)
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
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BookText::fromUtf8(c.in), c.out) << c.in.toHex().constData();
        // In place, with the room a mark leaves.
        QByteArray buf = "xyz" + c.in;
        const qsizetype n = BookText::utf8ToText(buf.data() + 3, c.in.size(), buf.data());
        EXPECT_EQ(buf.left(n), c.out) << c.in.toHex().constData();
    }
}

TEST(BookText, InPlaceConversionsMatchTheOneShotOnesOrStopWhenOvertaken)
{
    // Long enough for several blocks, with characters that take more bytes than their source.
    QRandomGenerator rng(20);
    const QByteArray zhong("\xE4\xB8\xAD");
    QByteArray utf8 = randomBytes(rng, 300000, "ab\r\n") + zhong;
    for (qsizetype i = 0; i + 3 < utf8.size(); i += qsizetype(rng.bounded(1, 50)))
        utf8.replace(i, 3, zhong);
    for (qsizetype at : {qsizetype(65535), qsizetype(65536), qsizetype(131071), qsizetype(200000)})
        utf8[at] = '\x80';
    utf8.replace(100000, 4, "\xF0\x9F\x98\x80");
    utf8.replace(150000, 3, QStringLiteral("䶮").toUtf8());
    utf8.replace(160000, 3, QStringLiteral("\u0E01").toUtf8()); // three bytes to four
    QByteArray buf = "xyz" + utf8;
    const qsizetype n = BookText::utf8ToText(buf.data() + 3, utf8.size(), buf.data());
    EXPECT_EQ(buf.left(n), BookText::fromUtf8(utf8));

    const QString text = QString::fromUtf8(utf8);
    for (bool bigEndian : {false, true}) {
        QByteArray units(2 + text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const ushort u = text[i].unicode();
            units[2 + 2 * i + (bigEndian ? 1 : 0)] = char(u & 0xFF);
            units[2 + 2 * i + (bigEndian ? 0 : 1)] = char(u >> 8);
        }
        const qsizetype m = BookText::utf16ToText(units.data() + 2, text.size(), bigEndian, units.data());
        EXPECT_EQ(units.left(m), BookText::fromUnicode(text)) << bigEndian;
    }

    // A character that grows with nothing saved before it cannot be written where it lies.
    QByteArray thai = QStringLiteral("\u0E01abc").toUtf8();
    EXPECT_EQ(BookText::utf8ToText(thai.data(), thai.size(), thai.data()), BookText::InPlaceOvertaken);
    QByteArray thai16("\x01\x0E", 2);
    EXPECT_EQ(BookText::utf16ToText(thai16.data(), 1, false, thai16.data()), BookText::InPlaceOvertaken);
    // Apart, the same converts.
    QByteArray out(8, '\0');
    EXPECT_EQ(BookText::utf16ToText(thai16.constData(), 1, false, out.data()), 4);
    EXPECT_EQ(out.left(4), QByteArray("\x81\x32\xCE\x39"));
}

TEST(BookText, InPlaceConversionsMatchOnRandomInput)
{
    // Bytes biased to leads and continuations, units biased to surrogates and wide characters.
    QRandomGenerator rng(5);
    QByteArray alphabet("a\r");
    for (int b = 0x80; b <= 0xFF; b += 3)
        alphabet += char(b);
    alphabet += "\xE4\xB8\xAD\xED\xA0\xF0\xF4\x8F\x90\xBF\xC2\xC1";
    for (int round = 0; round < 300; ++round) {
        const QByteArray utf8 = randomBytes(rng, rng.bounded(0, 40), alphabet);
        QByteArray buf = QByteArray(2 * utf8.size(), ' ') + utf8;
        const qsizetype n = BookText::utf8ToText(buf.data() + 2 * utf8.size(), utf8.size(), buf.data());
        ASSERT_EQ(buf.left(n), BookText::fromUtf8(utf8)) << utf8.toHex().constData();

        QString units;
        for (int i = int(rng.bounded(0, 20)); i > 0; --i) {
            const ushort picks[] = {0x41, 0x4E2D, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0x200B, 0xFFFD, 0x20AC, 0xE000};
            units += QChar(picks[rng.bounded(int(std::size(picks)))]);
        }
        QByteArray le(units.size() * 4, ' ');
        std::memcpy(le.data() + 2 * units.size(), units.utf16(), size_t(2 * units.size()));
        const qsizetype m = BookText::utf16ToText(le.data() + 2 * units.size(), units.size(), false, le.data());
        ASSERT_EQ(le.left(m), BookText::fromUnicode(units)) << units.size();
    }
}
