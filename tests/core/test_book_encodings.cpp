/*
 * Checks how a book's encoding is recognised or chosen, how its text becomes code page 936 lines,
 * and how the choice made for a book is stored. Most decoding tests run a table of byte strings
 * through decodeFile and compare the result code and the lines with values from cp936Lines or
 * written out by hand. Codes 0 to 5 stand for code page 936, UTF-16 LE, UTF-16 BE, UTF-8, GB18030
 * and Big5, and -1 for a file that cannot be read. The store tests compare the file's exact bytes,
 * and the last one kills a child process in the middle of a write.
 */
#include "Iconv.h"
#include "TestFiles.h"
#include "platform/AvailableMemory.h"
#include "platform/BookTextCodec.h"
#include "platform/CharsetToBookText.h"
#include "platform/Cp936Codec.h"
#include "platform/WholeFile.h"
#include "records/EncodingChoiceStore.h"
#include "text/BookDecoder.h"
#include "text/BookEncoding.h"
#include "text/TolerantUtf8.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Lines = QList<QByteArray>;

struct Decoded
{
    // Starts at -2, which is neither one of the codes 0 to 5 nor the -1 of an unreadable file.
    int code = -2;
    Lines lines;
};

// Goes through a file on disk instead of decodeText, so that opening and loading are tested along
// with the decoding. The folder is removed on return; the code and the lines are what outlives it.
Decoded decodeFile(const QByteArray &bytes, BookEncoding encoding = BookEncoding::Auto)
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), bytes);
    DecodedText text;
    Decoded d;
    d.code = loadTextFileAs(path, encoding, text);
    d.lines = text.lines();
    return d;
}

// Code page 936 lines of text, by the line rule (the text holds no NUL).
Lines cp936Lines(const QByteArray &cp936)
{
    // Splitting at single bytes is sound here, because neither CR nor LF occurs as the second byte
    // of a code page 936 character.
    Lines lines = cp936.split('\n');
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    // A break at the end closes the last line and does not open another: "a\r\nb\r\n" splits into
    // "a", "b" and an empty rest, which goes. Just one is dropped, so "a\n\n" keeps its empty
    // second line. An empty text splits into one empty part and so ends with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Offsets of line starts spread evenly over text, for damage that never lands inside a character.
QList<qsizetype> lineStartsNear(const QByteArray &text, int count)
{
    QList<qsizetype> at;
    for (int k = 1; k <= count; ++k) {
        // Divides the text into count + 1 equal parts and aims at the borders between them: with
        // 50 places in 2,040,000 bytes the targets are 40,000, 80,000 and so on. The next line
        // moves each one to just after the following line break. Where no break follows, the -1
        // from indexOf makes the offset 0.
        const qsizetype want = text.size() * k / (count + 1);
        at.append(text.indexOf('\n', want) + 1);
    }
    return at;
}

} // namespace

TEST(BookEncodings, NamesCaptionsAndPaneCaptions)
{
    struct Case
    {
        BookEncoding encoding;
        const char *name;
        QString caption;
        QString pane;
    };
    // The order of the rows matters too: it is collected below and compared with
    // BookEncodings::all().
    const Case cases[] = {
        {BookEncoding::Auto, "auto", QStringLiteral("自动检测"), QStringLiteral(" ANSI编码 ")},
        {BookEncoding::Gbk, "gbk", QStringLiteral("GBK"), QStringLiteral(" GBK编码 ")},
        {BookEncoding::Gb18030, "gb18030", QStringLiteral("GB18030"), QStringLiteral(" GB18030编码 ")},
        {BookEncoding::Big5, "big5", QStringLiteral("Big5"), QStringLiteral(" Big5编码 ")},
        {BookEncoding::Utf8, "utf-8", QStringLiteral("UTF-8"), QStringLiteral(" UTF-8编码 ")},
        {BookEncoding::Utf16Le, "utf-16le", QStringLiteral("UTF-16 LE"), QStringLiteral(" UTF-16 LE编码 ")},
        {BookEncoding::Utf16Be, "utf-16be", QStringLiteral("UTF-16 BE"), QStringLiteral(" UTF-16 BE编码 ")},
    };
    QList<BookEncoding> order;
    for (const Case &c : cases) {
        order.append(c.encoding);
        EXPECT_EQ(BookEncodings::name(c.encoding), QByteArray(c.name));
        EXPECT_EQ(BookEncodings::caption(c.encoding), c.caption);
        // Names are looked up without regard to case, though name() gives them in lower case.
        EXPECT_EQ(BookEncodings::fromName(QByteArray(c.name).toUpper()), c.encoding);
        // The second argument is the recognised code. It selects the caption for Auto, as the
        // checks at the end show; here it is 0 throughout, and a chosen encoding still shows its
        // own caption.
        EXPECT_EQ(BookEncodings::paneCaption(c.encoding, 0), c.pane);
    }
    EXPECT_EQ(BookEncodings::all(), order);
    EXPECT_FALSE(BookEncodings::fromName("utf8").has_value());
    EXPECT_FALSE(BookEncodings::fromName("").has_value());
    EXPECT_EQ(BookEncodings::nameList(), QStringLiteral("auto gbk gb18030 big5 utf-8 utf-16le utf-16be"));
    // The recognition keeps its four captions.
    EXPECT_EQ(BookEncodings::paneCaption(BookEncoding::Auto, 1), QStringLiteral(" UNICODE编码 "));
    EXPECT_EQ(BookEncodings::paneCaption(BookEncoding::Auto, 2), QStringLiteral(" Unicode Big Endian编码 "));
    EXPECT_EQ(BookEncodings::paneCaption(BookEncoding::Auto, 3), QStringLiteral(" UTF8编码 "));
}

TEST(TolerantUtf8, VerdictFollowsTheCounts)
{
    const QByteArray zhong("\xE4\xB8\xAD");
    // Builds a text of valid three-byte characters with the damage strewn among them, after
    // characters 50, 147, 244 and so on. A text of 1,000 characters has ten such places, enough
    // for the three that the cases ask for at most.
    auto text = [&](int valid, int malformed, const QByteArray &bad) {
        QByteArray t;
        for (int i = 0; i < valid; ++i) {
            t += zhong;
            if (malformed > 0 && i % 97 == 50) {
                t += bad;
                --malformed;
            }
        }
        return t;
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool utf8;
    };
    // The rows fix both limits of the rule: at least 1,000 valid sequences of two bytes or more,
    // and no more than one malformed place for each 1,000 of them. So 2,000 valid sequences allow
    // two bad places but not three. The first row is whole UTF-8 and is still turned down, because
    // this rule only judges by number.
    const Case cases[] = {
        {"999 valid, none malformed: too few to tell", text(999, 0, ""), false},
        {"1000 valid, one stray byte", text(1000, 1, "\xFF"), true},
        {"1000 valid, two stray bytes", text(1000, 2, "\xFF"), false},
        {"2000 valid, two malformed", text(2000, 2, "\x80"), true},
        {"2000 valid, three malformed", text(2000, 3, "\x80"), false},
        {"a cut sequence counts once", text(2000, 2, "\xE4\xB8"), true},
        {"a cut four-byte sequence counts once", text(1000, 1, "\xF0\x9F\x98"), true},
        {"two-byte sequences count too", QByteArray("\xC3\xA9").repeated(1000) + "\xFF", true},
        {"ASCII sequences do not count", QByteArray("abc").repeated(5000) + zhong.repeated(999) + "\xFF", false},
        {"bytes after a NUL are not text", text(1000, 0, "") + '\0' + QByteArray("\xFF").repeated(10), true},
        {"code page 936 text", Cp936::fromUnicode(TestFiles::novelText(20000, 3)), false},
    };
    for (const Case &c : cases) {
        const TolerantUtf8::Verdict v = TolerantUtf8::judge(c.bytes);
        EXPECT_EQ(v.utf8, c.utf8) << c.what;
        if (v.utf8) {
            // The length ends at the first NUL, so the ten bad bytes behind it in that row count
            // neither as text nor as damage.
            const qsizetype nul = c.bytes.indexOf('\0');
            EXPECT_EQ(v.length, nul < 0 ? c.bytes.size() : nul) << c.what;
        }
    }
}

TEST(BookFiles, RecognitionWithDamagedUtf8)
{
    const QString novel = TestFiles::novelText(720000, 17); // about 2 MB in UTF-8
    const QByteArray utf8 = novel.toUtf8();
    ASSERT_GT(utf8.size(), 2000000);
    const QByteArray cp936 = Cp936::fromUnicode(novel);
    // The expected lines are made from these code page 936 bytes, so a character lost here would
    // put a "?" into them that has nothing to do with the damage.
    ASSERT_EQ(Cp936::toUnicode(cp936), novel); // every character is in the code page

    // One stray 0xFF at about 900 KB.
    QByteArray oneBad = utf8;
    // Just after a line break, so the stray byte lands between two characters.
    const qsizetype at = utf8.indexOf('\n', 900 * 1024) + 1;
    oneBad.insert(at, '\xFF');
    QByteArray oneBadExpected = cp936;
    // The same place counted in code page 936 bytes: converting the text before it gives the
    // length of that part.
    oneBadExpected.insert(BookText::fromUtf8(utf8.left(at)).size(), '?');

    // Fifty damaged places of three kinds: a stray lead byte, a stray continuation byte, and a
    // character cut short by its last byte. Each becomes exactly one "?".
    QByteArray fiftyBad = utf8;
    const QList<qsizetype> places = lineStartsNear(utf8, 50);
    // From the last place to the first, because each insertion or removal shifts the bytes behind
    // it and would make the later offsets wrong.
    for (int k = places.size() - 1; k >= 0; --k) {
        switch (k % 3) {
        case 0:
            fiftyBad.insert(places[k], '\xFF');
            break;
        case 1:
            fiftyBad.insert(places[k], '\x80');
            break;
        default: {
            qsizetype p = places[k];
            // Looks for the lead byte of a three-byte character (E0 to EF) and takes away its
            // third byte, so that E4 B8 AD becomes E4 B8.
            while ((uchar(fiftyBad[p]) & 0xF0) != 0xE0)
                ++p;
            fiftyBad.remove(p + 2, 1);
            break;
        }
        }
    }

    // The last character cut short.
    const QByteArray cutShort = utf8.left(utf8.size() - 2) + QByteArray("\xE4\xB8");
    // With so few sequences the tolerant rule cannot accept the text, and the cut end fails the
    // strict test, so the bytes are kept as code page 936.
    QByteArray shortText = TestFiles::novelText(300, 5).toUtf8(); // fewer than 1,000 sequences
    shortText.chop(2);
    shortText += "\xE4\xB8";

    // Code page 936 bytes that form valid UTF-8 by chance: 联通 is C1 AA CD A8.
    const QByteArray liantong = Cp936::fromUnicode(u"联通");
    // C1 can only begin an overlong form, so it and AA become one "?" each. CD A8 is well formed
    // and gives (0x0D << 6) + 0x28 = U+0368. The row for this text expects exactly these three.
    ASSERT_EQ(liantong, QByteArray("\xC1\xAA\xCD\xA8"));
    const QByteArray gbkWithUtf8Pairs =
        Cp936::fromUnicode(QStringLiteral("联通联通\r\n") + TestFiles::novelText(200, 9));

    struct Case
    {
        const char *what;
        QByteArray bytes;
        int code;
        Lines lines;
    };
    // In the last row the literal is split before the A, because A is a hex digit and would
    // otherwise be read as part of the escape \xB8. That row also shows that a mark settles the
    // encoding without any count of sequences.
    const Case cases[] = {
        {"UTF-8, one bad byte in 2 MB", oneBad, 3, cp936Lines(oneBadExpected)},
        {"UTF-8, fifty bad places in 2 MB", fiftyBad, 3, cp936Lines(BookText::fromUtf8(fiftyBad))},
        {"UTF-8 cut short at the end", cutShort, 3, cp936Lines(cp936.left(cp936.size() - 2) + '?')},
        {"short UTF-8 cut short stays code page 936", shortText, 0, cp936Lines(shortText)},
        {"novel in code page 936", cp936, 0, cp936Lines(cp936)},
        {"short code page 936 text that is all valid UTF-8", liantong, 3, {"??" + BookText::fromUnicode(u"\u0368")}},
        {"code page 936 text with a few valid UTF-8 pairs", gbkWithUtf8Pairs, 0, cp936Lines(gbkWithUtf8Pairs)},
        {"cut sequence after a mark",
         QByteArray("\xEF\xBB\xBF\xE4\xB8"
                    "A"),
         3,
         {"?A"}},
    };
    for (const Case &c : cases) {
        const Decoded d = decodeFile(c.bytes);
        EXPECT_EQ(d.code, c.code) << c.what;
        EXPECT_TRUE(d.lines == c.lines) << c.what << ": " << d.lines.size() << " lines, " << c.lines.size()
                                        << " expected";
    }
    // The expected lines of the row with fifty bad places come from this same converter, so the
    // count is what proves one "?" for each place.
    EXPECT_EQ(BookText::fromUtf8(fiftyBad).count('?'), 50);
    EXPECT_EQ(oneBadExpected.count('?'), 1);
}

// Recognition and conversion in one pass give what the UTF-8 test, the tolerant rule and the
// converter give one after the other, on texts built to fall on either side of each rule; with too
// little memory for a conversion the rules run alone and the answer stays the same.
TEST(BookFiles, RecognitionInOnePassMatchesTheRulesOneAfterTheOther)
{
    const QByteArray good[] = {"a",    "abcdefghijk",      "\xE4\xB8\xAD", "\xE6\x96\x87", "\xC3\xA9",
                               "\r\n", "\xF0\x9F\x98\x80", "\n",           "\xEF\xBC\x8C", "\xE2\x80\x9C"};
    // Whole by the test's lead-byte rule, yet ill-formed by Unicode's table: several "?" each.
    const QByteArray loose[] = {"\xC0\x80",         "\xE0\x80\x80",         "\xED\xA0\x80",
                                "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",
                                "\xF5\x80\x80\x80"};
    // Broken for both rules, and the end of the text.
    const QByteArray broken[] = {"\x80",
                                 "\xFF",
                                 "\xE4\xB8",
                                 "\xC3",
                                 "\xF0\x9F\x98",
                                 "\xFE",
                                 "\xE4",
                                 QByteArray("\0\xFF", 2),
                                 QByteArray(1, '\0')};
    QRandomGenerator rng(19);
    int passes = 0, tolerated = 0, neither = 0;
    for (int round = 0; round < 300; ++round) {
        QList<QByteArray> pieces;
        // Two rounds in three are long. Six of the ten good pieces are characters of several
        // bytes, so 2,500 pieces hold about 1,500 of them, above the 1,000 the tolerant rule
        // needs. The short rounds have at most 39 good pieces and stay far below it.
        const bool longText = rng.bounded(3) != 0;
        const int length = longText ? int(rng.bounded(2500, 6000)) : int(rng.bounded(1, 40));
        for (int i = 0; i < length; ++i)
            pieces.append(good[rng.bounded(int(std::size(good)))]);
        // Adds none, one or two, between whole pieces or at either end, so that no good character
        // is split. The broken pieces follow in the same way, with one more in a long text.
        for (int k = int(rng.bounded(3)); k > 0; --k)
            pieces.insert(rng.bounded(int(pieces.size()) + 1), loose[rng.bounded(int(std::size(loose)))]);
        for (int k = int(rng.bounded(3)) + longText; k > 0; --k)
            pieces.insert(rng.bounded(int(pieces.size()) + 1), broken[rng.bounded(int(std::size(broken)))]);
        QByteArray bytes = pieces.join();
        // A mark at the start would decide the encoding before the rules under test come into
        // play; the "x" pushes it out of that place.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB"))
            bytes.prepend('x');

        const qsizetype nul = bytes.indexOf('\0');
        const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
        const bool test = IsUtf8Text(text);
        // judge() gets all the bytes because it stops at a NUL by itself, while the strict test is
        // given the text already cut there. The line below raises the one counter that fits this
        // round.
        const bool utf8 = test || TolerantUtf8::judge(bytes).utf8;
        (test ? passes : utf8 ? tolerated : neither) += 1;
        const Lines expected = cp936Lines(utf8 ? BookText::fromUtf8(text) : text);

        DecodedText decoded;
        ASSERT_EQ(decodeText(bytes, decoded), utf8 ? 3 : 0) << bytes.toHex().constData();
        ASSERT_TRUE(decoded.lines() == expected) << bytes.toHex().constData();

        // One byte less than the size plus an eighth that the test reckons for converting the
        // whole input. For 800 bytes that is 899 where 900 are needed. If a NUL ends the text at
        // byte 700, its conversion needs only 787 and still fits, so the code is 3 and not
        // EncodingTooLarge.
        const qsizetype available = bytes.size() + bytes.size() / 8 - 1;
        AvailableMemory::overrideForTests(available);
        const int shortCode = decodeText(bytes, decoded);
        // Put back before the checks, since a failing ASSERT returns at once and would leave the
        // small figure to later tests.
        AvailableMemory::overrideForTests(-1);
        const int shortExpected = !utf8 ? 0 : text.size() + text.size() / 8 <= available ? 3 : EncodingTooLarge;
        ASSERT_EQ(shortCode, shortExpected) << bytes.toHex().constData();
        if (shortCode >= 0) {
            ASSERT_TRUE(decoded.lines() == expected) << bytes.toHex().constData();
        }
    }
    // Every side of the rules was taken.
    EXPECT_GT(passes, 30);
    EXPECT_GT(tolerated, 30);
    EXPECT_GT(neither, 30);
}

TEST(BookFiles, ChosenEncodings)
{
    // Traditional text for Big5, and for GB18030 characters beyond code page 936 (a four-byte
    // ideograph outside the BMP, a four-byte one inside it) beside the euro sign.
    const QString traditional =
        QStringLiteral("　　話說天下大勢，分久必合，合久必分。\r\n「這個時候，們都來了！」ABC 123\r\n");
    const QByteArray big5 = iconvBytes(traditional.toUtf8(), QStringLiteral("UTF-8"), QStringLiteral("BIG5"));
    ASSERT_FALSE(big5.isEmpty()) << "iconv is needed to make the Big5 file";
    // A converter of its own gives the expected bytes, so the result is not measured against the
    // code under test.
    const QByteArray big5AsCp936 = iconvBytes(big5, QStringLiteral("BIG5"), QStringLiteral("CP936"));
    ASSERT_EQ(Cp936::toUnicode(big5AsCp936), traditional);

    const QString beyond =
        QStringLiteral("甲€乙") + QString::fromUcs4(U"\U00020000") + QStringLiteral("丙䶶\r\n中文");
    const QByteArray gb18030 = iconvBytes(beyond.toUtf8(), QStringLiteral("UTF-8"), QStringLiteral("GB18030"));
    // Six characters of two bytes, the euro sign among them, make 12, the two rare ideographs of
    // four bytes 8, and the line break 2. This confirms that the input has the four-byte forms.
    ASSERT_EQ(gb18030.size(), 22);

    const QString mixed = QStringLiteral("a中\r\nb");
    // Writes each unit byte by byte, so the result does not depend on the byte order of the
    // machine. One unit per character is enough, as nothing in mixed lies outside the BMP.
    auto utf16 = [&](bool bigEndian, bool mark) {
        QByteArray out = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
        for (const QChar c : mixed) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
        }
        return out;
    };
    const QByteArray zhong = Cp936::fromUnicode(u"中");

    struct Case
    {
        const char *what;
        QByteArray bytes;
        BookEncoding encoding;
        int code;
        Lines lines;
    };
    // In the row with the wrong byte order, "a" is stored as 00 61 and read as U+6100, and the
    // line break becomes U+0D00 and U+0A00. No break is left, so everything is one line. The rows
    // for GBK and UTF-16 BE with a NUL put characters behind it that must not appear.
    const Case cases[] = {
        {"Big5 by recognition is code page 936", big5, BookEncoding::Auto, 0, cp936Lines(big5)},
        {"Big5 chosen", big5, BookEncoding::Big5, 5, cp936Lines(big5AsCp936)},
        {"GB18030 chosen: its own bytes, the euro sign as code page 936's",
         gb18030,
         BookEncoding::Gb18030,
         4,
         {"\xBC\xD7\x80\xD2\xD2\x95\x32\x82\x36\xB1\xFB\x82\x35\x87\x39", zhong + "\xCE\xC4"}},
        {"GBK chosen keeps the bytes of valid UTF-8",
         QByteArray("\xE4\xB8\xAD\r\nx\0y", 8),
         BookEncoding::Gbk,
         0,
         {"\xE4\xB8\xAD", "x"}},
        {"UTF-8 chosen for code page 936", zhong + "\r\n" + zhong + zhong, BookEncoding::Utf8, 3, {"??", "????"}},
        {"UTF-8 chosen skips its mark", QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD"), BookEncoding::Utf8, 3, {zhong}},
        {"UTF-16 LE chosen, no mark", utf16(false, false), BookEncoding::Utf16Le, 1, {"a" + zhong, "b"}},
        {"UTF-16 LE chosen, with mark", utf16(false, true), BookEncoding::Utf16Le, 1, {"a" + zhong, "b"}},
        {"UTF-16 BE chosen, with mark and an odd byte",
         utf16(true, true) + 'x',
         BookEncoding::Utf16Be,
         2,
         {"a" + zhong, "b"}},
        {"UTF-16 BE chosen, U+0000 ends the text",
         utf16(true, false) + QByteArray("\0\0\0c", 4),
         BookEncoding::Utf16Be,
         2,
         {"a" + zhong, "b"}},
        {"UTF-16 LE chosen for UTF-16 BE",
         utf16(true, false),
         BookEncoding::Utf16Le,
         1,
         {BookText::fromUnicode(u"\u6100\u2d4e\u0d00\u0a00\u6200")}},
        {"empty file", QByteArray(), BookEncoding::Big5, 5, {}},
    };
    for (const Case &c : cases) {
        const Decoded d = decodeFile(c.bytes, c.encoding);
        EXPECT_EQ(d.code, c.code) << c.what;
        EXPECT_TRUE(d.lines == c.lines) << c.what << ": " << d.lines.value(0).toHex().constData();
    }

    QTemporaryDir dir;
    // An unreadable path gives -1 for each choice, not the code of the chosen encoding; an empty
    // file, by contrast, gives that code, as the last row above shows.
    for (const BookEncoding e : BookEncodings::all()) {
        DecodedText text;
        EXPECT_EQ(loadTextFileAs(dir.filePath(QStringLiteral("missing.txt")), e, text), -1);
        EXPECT_EQ(loadTextFileAs(dir.path(), e, text), -1);
    }
}

TEST(CharsetToBookText, PairsCutByTheBlockStayOneCharacter)
{
    // U+20000 is four bytes in GB18030 and a surrogate pair in UTF-16: its four bytes each time,
    // also where a pair falls across the end of a block of UTF-16.
    const QByteArray outside("\x95\x32\x82\x36");
    // After 65,535 letters the two halves of the first pair are units 65,535 and 65,536, on either
    // side of a multiple of 65,536. With 65,534 the pair ends just before it, and 131,071 does the
    // same split at the next multiple. With 0 nothing comes near one.
    for (const int before : {0, 65535, 65534, 131071}) {
        const QByteArray in = QByteArray(before, 'a') + outside.repeated(3) + "b";
        const std::optional<QByteArray> out = CharsetToBookText::convert("gb18030", in);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, in) << before;
    }
    // An unknown charset gives no value, which a caller can tell from the empty result of an empty
    // text.
    EXPECT_FALSE(CharsetToBookText::convert("no-such-charset", "abc").has_value());
}

namespace {
// Makes the folder but not the file, so a store starts out with nothing to read.
QString storeIn(const QTemporaryDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    return dir.filePath(QStringLiteral("Data/Encoding.dat"));
}
} // namespace

TEST(EncodingChoiceStore, KeepsOneLinePerBookNewestFirst)
{
    QTemporaryDir dir;
    const EncodingChoiceStore store(storeIn(dir));
    EXPECT_EQ(store.choice("AAAA"), BookEncoding::Auto); // no file yet
    // An empty string means success; a failure returns its message.
    EXPECT_EQ(store.remember("AAAA", BookEncoding::Big5), QString());
    EXPECT_EQ(store.remember("BBBB", BookEncoding::Utf16Be), QString());
    EXPECT_EQ(TestFiles::read(store.filePath()), QByteArray("BBBB=utf-16be\r\nAAAA=big5\r\n"));
    // Keys match without regard to case. That is also why "aaaa" below replaces the line of "AAAA"
    // instead of adding a second one, and the new spelling is the one written.
    EXPECT_EQ(store.choice("aaaa"), BookEncoding::Big5);
    EXPECT_EQ(store.choice("BBBB"), BookEncoding::Utf16Be);

    // A new choice for a book moves its line to the top; 自动检测 removes it.
    EXPECT_EQ(store.remember("aaaa", BookEncoding::Gb18030), QString());
    EXPECT_EQ(TestFiles::read(store.filePath()), QByteArray("aaaa=gb18030\r\nBBBB=utf-16be\r\n"));
    EXPECT_EQ(store.remember("BBBB", BookEncoding::Auto), QString());
    EXPECT_EQ(TestFiles::read(store.filePath()), QByteArray("aaaa=gb18030\r\n"));
    EXPECT_EQ(store.choice("BBBB"), BookEncoding::Auto);
    // A book without a key is passed over: no error is reported and the file stays as it was.
    EXPECT_EQ(store.remember("", BookEncoding::Big5), QString());
    EXPECT_EQ(TestFiles::read(store.filePath()), QByteArray("aaaa=gb18030\r\n"));

    // Lines it does not know stay; an unknown name reads as 自动检测.
    QFile f(store.filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CCCC=klingon\r\nno equals sign\r\nAAAA=utf-8\r\n");
    // The bytes have to be out of the QFile buffer before the store reads the file by its path.
    f.close();
    EXPECT_EQ(store.choice("CCCC"), BookEncoding::Auto);
    EXPECT_EQ(store.remember("DDDD", BookEncoding::Gbk), QString());
    EXPECT_EQ(TestFiles::read(store.filePath()),
              QByteArray("DDDD=gbk\r\nCCCC=klingon\r\nno equals sign\r\nAAAA=utf-8\r\n"));
}

TEST(EncodingChoiceStore, KeepsAtMostAThousandLines)
{
    QTemporaryDir dir;
    const EncodingChoiceStore store(storeIn(dir));
    QByteArray full;
    // The newest line comes first, so key 0 stands for the latest choice and key 999 for the
    // oldest, the one to go when another is added.
    for (int i = 0; i < 1000; ++i)
        full += QByteArray::number(i).rightJustified(32, '0') + "=big5\r\n";
    QFile f(store.filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(full);
    f.close();
    EXPECT_EQ(store.remember("NEW", BookEncoding::Utf8), QString());
    const QList<QByteArray> lines = TestFiles::read(store.filePath()).split('\n');
    ASSERT_EQ(lines.size(), 1001); // 1,000 lines and the empty rest after the last break
    EXPECT_EQ(lines.first(), QByteArray("NEW=utf-8\r"));
    // NEW took index 0 and moved the others down by one, so index 999 now holds key 998. The "\r"
    // is still there because the split is at "\n" alone.
    EXPECT_EQ(lines[999], QByteArray::number(998).rightJustified(32, '0') + "=big5\r");
    EXPECT_EQ(store.choice(QByteArray::number(999).rightJustified(32, '0')), BookEncoding::Auto);
}

TEST(EncodingChoiceStore, FailuresAreReportedAndLeaveTheFileWhole)
{
    QTemporaryDir dir;
    // A path through a regular file: nothing can be written there.
    const QString blocked = TestFiles::write(dir, QStringLiteral("plain"), "x") + QStringLiteral("/Encoding.dat");
    // Here the failure is in the writing, while the folder below already fails at the reading; the
    // two messages differ, and the second case must stop before anything is replaced.
    const QString message = EncodingChoiceStore(blocked).remember("AAAA", BookEncoding::Big5);
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法写入编码记录文件"))) << message.toStdString();
    EXPECT_TRUE(message.contains(blocked));

    // A folder where the file should be cannot be read: it is left as it is.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString unreadable = EncodingChoiceStore(folder).remember("AAAA", BookEncoding::Big5);
    EXPECT_TRUE(unreadable.startsWith(QStringLiteral("无法读取编码记录文件"))) << unreadable.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(EncodingChoiceStore(folder).choice("AAAA"), BookEncoding::Auto);
}

TEST(EncodingChoiceStore, AKillDuringTheWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const EncodingChoiceStore store(storeIn(dir));
    ASSERT_EQ(store.remember("AAAA", BookEncoding::Big5), QString());
    ASSERT_EQ(store.remember("BBBB", BookEncoding::Gb18030), QString());
    const QByteArray before = TestFiles::read(store.filePath());

    // The child gets a copy of the process, so the hook it sets does not exist in the parent,
    // whose own write at the end runs to completion.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new file is written in full, then the process dies before it replaces the old one.
        WholeFile::setBeforeReplaceHook([](const QString &) { ::kill(::getpid(), SIGKILL); });
        store.remember("CCCC", BookEncoding::Utf16Le);
        // _exit skips the destructors and exit handlers. A normal return would carry the child on
        // through the test and remove the folder that the parent still needs.
        _exit(3); // reached only when the hook never ran
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An ordinary end with status 3 means that the write went through without calling the hook,
    // and then the test would have proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(TestFiles::read(store.filePath()), before);
    EXPECT_EQ(store.choice("AAAA"), BookEncoding::Big5);
    EXPECT_EQ(store.choice("CCCC"), BookEncoding::Auto);
    // The next write goes through.
    EXPECT_EQ(store.remember("CCCC", BookEncoding::Utf16Le), QString());
    // Whatever the killed write left behind must not hinder this one, and both older choices are
    // still carried over.
    EXPECT_EQ(store.choice("CCCC"), BookEncoding::Utf16Le);
    EXPECT_EQ(store.choice("BBBB"), BookEncoding::Gb18030);
}
