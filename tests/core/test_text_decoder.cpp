/*
 * Pins down how the bytes of a book become an encoding code and a list of lines in code page 936.
 * Samples are written to a file, loaded, and compared with hand-written tables or with slow
 * reference versions of the line rule and the UTF-8 test kept here. The codes are 0 for code page
 * 936, 1 and 2 for little- and big-endian UTF-16, 3 for UTF-8 and -1 for failure. Random samples
 * use fixed seeds, so a failure repeats on the next run.
 */
#include "TestFiles.h"
#include "platform/BookTextCodec.h"
#include "platform/Cp936Codec.h"
#include "text/TextDecoder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using Lines = QList<QByteArray>;

struct Decoded
{
    int code;
    Lines lines;
};

// Goes through a real file, so the loading is tested along with the decoding. The folder is new
// for each call and is deleted on return, so samples cannot affect one another.
Decoded decodeFile(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), bytes);
    DecodedText text;
    const int code = loadTextFile(path, text);
    return {code, text.lines()};
}

// Writes the mark first, then each UTF-16 unit as two bytes: U+4E2D becomes 4E 2D in big-endian
// order and 2D 4E in little-endian. A character beyond the BMP is two units and so four bytes.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        // The explicit length of 1 is needed because hi and lo are single chars with no
        // terminator, and hi is 0 for ASCII.
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

// The line rule written plainly, for comparing against the fast splitter.
Lines splitReference(const QByteArray &bytes)
{
    // The text is cut at the first NUL before any splitting, so breaks after it add no lines.
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    Lines lines;
    QByteArray cur;
    // Tells text waiting at the end from a break at the end: "a\r\n" gives one line, while "a\n\n"
    // gives "a" and an empty line, with nothing added after the last break.
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.append(cur);
            cur.clear();
            open = false;
            // Only CR followed by LF is taken as one break. In "a\n\rb" the LF and the CR each end
            // a line, which gives "a", "" and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            cur += c;
            open = true;
        }
    }
    if (open)
        lines.append(cur);
    return lines;
}

} // namespace

TEST(TextDecoder, MarksEncodingsAndLineRules)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int code;
        Lines lines;
    };
    const QByteArray zhong("\xD6\xD0"); // 中 in code page 936
    // Without a mark, pure ASCII and text that fails the UTF-8 test both give 0. A mark decides by
    // itself, so malformed UTF-8 after EF BB BF still gives 3, with bad bytes turned into question
    // marks.
    const Case cases[] = {
        {"empty file", QByteArray(), 0, {}},
        {"FF FE alone", QByteArray("\xFF\xFE"), 1, {}},
        {"FE FF alone", QByteArray("\xFE\xFF"), 2, {}},
        {"EF BB alone fails", QByteArray("\xEF\xBB"), -1, {}},
        {"EF BB BF alone", QByteArray("\xEF\xBB\xBF"), 3, {}},
        {"EF BB skips the third byte unexamined", QByteArray("\xEF\xBB\x41\x42\x43"), 3, {"BC"}},
        {"odd UTF-16 LE tail is dropped", QByteArray("\xFF\xFE\x41\x00\x42\x00\x43", 7), 1, {"AB"}},
        {"UTF-16 BE with CR LF", QByteArray("\xFE\xFF\x00\x41\x00\x0D\x00\x0A\x4E\x2D", 10), 2, {"A", zhong}},
        {"UTF-16 ends at U+0000", QByteArray("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), 1, {"A"}},
        {"UTF-16 ends at U+0000 after a dozen units",
         utf16(QString(12, u'A') + QChar(0) + u'B', false),
         1,
         {QByteArray(12, 'A')}},
        {"NUL bytes of two units are no U+0000",
         utf16(u'A' + QString(11, QChar(0x4100)), false),
         1,
         {"A" + BookText::fromUnicode(QString(11, QChar(0x4100)))}},
        {"ASCII only is code page 936", QByteArray("abc\r\ndef"), 0, {"abc", "def"}},
        {"UTF-8 among ASCII",
         QByteArray("a\xE4\xB8\xAD"
                    "b"),
         3,
         {"a" + zhong + "b"}},
        {"middle byte replaced",
         QByteArray("a\xE4\x41\xAD"
                    "b"),
         0,
         {"a\xE4\x41\xAD"
          "b"}},
        {"cut-off last sequence", QByteArray("a\xE4\xB8\xAD\xE4\xB8"), 0, {"a\xE4\xB8\xAD\xE4\xB8"}},
        {"stray continuation byte", QByteArray("\xE4\xB8\xAD\x80z"), 0, {"\xE4\xB8\xAD\x80z"}},
        {"CR CR LF", QByteArray("a\r\r\nb"), 0, {"a", "", "b"}},
        {"LF CR is two breaks", QByteArray("a\n\rb"), 0, {"a", "", "b"}},
        {"CR, LF and CR LF", QByteArray("a\rb\nc\r\nd"), 0, {"a", "b", "c", "d"}},
        {"break at the end adds no line", QByteArray("a\r\n"), 0, {"a"}},
        {"two breaks at the end", QByteArray("a\n\n"), 0, {"a", ""}},
        {"a lone break", QByteArray("\r\n"), 0, {""}},
        {"tabs and spaces stay", QByteArray(" \ta \r\n"), 0, {" \ta "}},
        {"NUL ends code page 936 text", QByteArray("ab\r\ncd\0ef\r\ngh", 13), 0, {"ab", "cd"}},
        {"bytes after NUL never reach the UTF-8 test", QByteArray("\xE4\xB8\xAD\0\xFF\x80", 6), 3, {zhong}},
        {"one byte", QByteArray("\xFF"), 0, {"\xFF"}},
        {"malformed UTF-8 after a mark",
         QByteArray("\xEF\xBB\xBF"
                    "a\xE4\xB8\r\nb"),
         3,
         {"a?", "b"}},
        {"five-byte form passes the test, then becomes ?", QByteArray("\xF8\x88\x80\x80\x80z"), 3, {"?????z"}},
        {"overlong form", QByteArray("\xC0\x80z"), 3, {"??z"}},
        {"GBK outside GB2312", QByteArray("\xE9\x95\x95\xE5\xA0\x83"), 3, {Cp936::fromUnicode(u"镕堃")}},
    };
    for (const Case &c : cases) {
        const Decoded d = decodeFile(c.bytes);
        EXPECT_EQ(d.code, c.code) << c.what;
        // A failed load is checked by its code alone.
        if (c.code >= 0) {
            EXPECT_EQ(d.lines, c.lines) << c.what;
        }
    }
}

TEST(TextDecoder, IsUtf8TextFollowsTheByteRule)
{
    struct Case
    {
        QByteArray bytes;
        bool utf8;
    };
    // Empty and pure ASCII input answer false although nothing in them is malformed: at least one
    // byte of 0x80 or above is needed for a yes.
    const Case cases[] = {
        {QByteArray(), false},
        {QByteArray("plain ascii\r\n"), false},
        {QByteArray("\xE4\xB8\xAD"), true},
        {QByteArray("\xC3\xA9"), true},
        {QByteArray("\xF0\x9F\x98\x80"), true},
        {QByteArray("\xF8\x88\x80\x80\x80"), true},     // five bytes
        {QByteArray("\xFE\x80\x80\x80\x80"), true},     // FE opens five too
        {QByteArray("\xFC\x80\x80\x80\x80\x80"), true}, // six
        {QByteArray("\xFD\x80\x80\x80\x80"), false},    // six, cut short
        {QByteArray("\x80"), false},
        {QByteArray("abcdefghijklmnop\xBF"), false}, // stray after an ASCII run
        {QByteArray("abcdefghijklmnop\xE4\xB8\xAD"), true},
        {QByteArray("\xE4\xB8"), false},
        {QByteArray("\xE4\x41\xAD"), false},
        {QByteArray("\xD6\xD0\xB9\xFA"), false}, // code page 936 text
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8) << c.bytes.toHex().constData();
}

namespace {
// The test exactly as the rule reads, one byte at a time.
bool isUtf8Reference(const QByteArray &bytes)
{
    // Continuation bytes still owed to the open sequence. For E4 B8 AD it goes to 2, then 1, then
    // 0.
    int pending = 0;
    bool allAscii = true;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80)
            allAscii = false;
        if (pending == 0) {
            if (b < 0x80)
                continue;
            if (b < 0xC0)
                return false;
            // FC and FD have to be picked out before the test for F8 and above, which would
            // otherwise give them 4. FE and FF do fall under that test and open five-byte forms.
            pending = (b == 0xFC || b == 0xFD) ? 5 : b >= 0xF8 ? 4 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        } else {
            if ((b & 0xC0) != 0x80)
                return false;
            --pending;
        }
    }
    // Both parts matter: a sequence cut short at the end fails, and so does text with no byte
    // above 0x7F.
    return pending == 0 && !allAscii;
}
} // namespace

TEST(TextDecoder, IsUtf8TextAgreesWithTheByteRuleOnRandomText)
{
    QRandomGenerator rng(8);
    const QByteArray pieces[] = {"a",    "abcdefghij", "\xE4\xB8\xAD", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                 "\x80", "\xBF",       "\xE4",         "\xF8",     "\xFC",
                                 "\xFE", "\xFF",       "\r\n"};
    int utf8 = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        // Joins 0 to 11 pieces, so the empty text comes up too, and a lone lead byte can be
        // completed or broken by the piece after it.
        for (int i = int(rng.bounded(0, 12)); i > 0; --i)
            text += pieces[rng.bounded(int(std::size(pieces)))];
        const bool expected = isUtf8Reference(text);
        utf8 += expected;
        ASSERT_EQ(IsUtf8Text(text), expected) << text.toHex().constData();
    }
    EXPECT_GT(utf8, 100); // both answers were exercised
}

namespace {
// Two-byte characters of code page 936 that GB2312 lacks: a lead or a trail byte below 0xA1.
qsizetype gbkOnlyCharacters(const QByteArray &cp936)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i + 1 < cp936.size(); ++i) {
        const uchar lead = uchar(cp936[i]), trail = uchar(cp936[i + 1]);
        // A lead byte takes the next byte with it, so a trail byte is not read as a lead. D6 D0
        // adds nothing, while E9 46 adds one because 0x46 is below 0xA1.
        if (lead >= 0x81) {
            n += lead < 0xA1 || trail < 0xA1;
            ++i;
        }
    }
    return n;
}
} // namespace

TEST(TextDecoder, NovelGivesTheSameLinesInAllFourEncodings)
{
    const QByteArray utf8 = TestFiles::novelUtf8();
    const QString unicode = QString::fromUtf8(utf8);
    // CR LF has to come first in the pattern; with CR tried before it, each CR LF would split
    // twice and leave an extra empty line.
    QStringList unicodeLines = unicode.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Splitting leaves an empty piece after a final break, which the decoder does not count as a
    // line.
    if (!unicodeLines.isEmpty() && unicodeLines.last().isEmpty())
        unicodeLines.removeLast();
    Lines expected;
    qsizetype gbkOnly = 0, longest = 0;
    for (const QString &l : unicodeLines) {
        expected.append(Cp936::fromUnicode(l));
        // Every character of the novel is in code page 936, those outside GB2312 included.
        EXPECT_EQ(Cp936::toUnicode(expected.last()), l);
        gbkOnly += gbkOnlyCharacters(expected.last());
        longest = std::max(longest, expected.last().size());
    }
    // These three checks keep the sample demanding: many lines, many characters outside GB2312 and
    // at least one very long line.
    ASSERT_GT(expected.size(), 2500);
    EXPECT_GT(gbkOnly, 1000);
    EXPECT_GT(longest, 6000);

    struct Case
    {
        const char *what;
        QByteArray bytes;
        int code;
    };
    const Case cases[] = {
        {"code page 936", Cp936::fromUnicode(unicode), 0},
        {"UTF-16 LE", utf16(unicode, false), 1},
        {"UTF-16 BE", utf16(unicode, true), 2},
        {"UTF-8", utf8, 3},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + utf8, 3},
    };
    for (const Case &c : cases) {
        const Decoded d = decodeFile(c.bytes);
        EXPECT_EQ(d.code, c.code) << c.what;
        // Compares with == inside EXPECT_TRUE, so a mismatch prints a line count rather than the
        // whole novel twice.
        EXPECT_TRUE(d.lines == expected) << c.what << ": " << d.lines.size() << " lines";
    }
}

TEST(TextDecoder, RandomBytesSplitByTheLineRule)
{
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes(int(rng.bounded(1, 4000)), Qt::Uninitialized);
        for (char &b : bytes) {
            // CR and LF each get an extra chance of one in twenty; evenly random bytes would
            // seldom place them side by side.
            const quint32 r = rng.bounded(20);
            b = r == 0 ? '\r' : r == 1 ? '\n' : char(rng.bounded(256));
        }
        // A mark would choose the encoding by itself, and the expectation below holds only for
        // unmarked text, so the first byte is overwritten.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB"))
            bytes[0] = 'x';
        const Decoded d = decodeFile(bytes);
        // The UTF-8 test is expected to see only the bytes before the first NUL, or all of them
        // when there is none.
        ASSERT_EQ(d.code, IsUtf8Text(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'))) ? 3 : 0);
        // Text taken as UTF-8 is converted, so its lines would not match a split of the raw bytes.
        if (d.code == 0) {
            EXPECT_EQ(d.lines, splitReference(bytes)) << "round " << round;
        }
    }
}

TEST(TextDecoder, UnreadablePathsGiveMinusOne)
{
    QTemporaryDir dir;
    const QString file = TestFiles::write(dir, QStringLiteral("plain.txt"), QByteArray("x"));
    const QString paths[] = {
        dir.filePath(QStringLiteral("missing.txt")),
        dir.path(),                           // a folder
        file + QStringLiteral("/inside.txt"), // through a regular file: ENOTDIR
        QString(),
        QStringLiteral("/dev/zero"), // a device never ends
        QStringLiteral("/dev/null"),
    };
    for (const QString &p : paths) {
        DecodedText text;
        EXPECT_EQ(loadTextFile(p, text), -1) << p.toStdString();
        EXPECT_EQ(text.lineCount(), 0);
    }
}

TEST(TextDecoder, LinesPointIntoTheTextTheyComeFrom)
{
    DecodedText text;
    ASSERT_EQ(decodeText(QByteArray("ab\r\n\r\ncde\n"), text), 0);
    EXPECT_EQ(text.bytes(), QByteArrayView("ab\r\n\r\ncde\n"));
    ASSERT_EQ(text.lineCount(), 3);
    // "ab" and its CR LF take bytes 0 to 3, the empty line's break takes 4 and 5, so "cde" starts
    // at 6.
    EXPECT_EQ(text.lineStart(2), 6);
    EXPECT_EQ(text.lineLength(1), 0);
    EXPECT_EQ(text.line(2), QByteArrayView("cde"));
    // Comparing addresses shows that a line is a view into the text's own bytes, not a copy.
    EXPECT_EQ(text.line(2).data(), text.bytes().data() + 6);
    // Breaks are included: 4 + 2 + 4 bytes.
    EXPECT_EQ(text.textLength(), 10);
}
