/*
 * Checks that decoding a book inside its own buffer, while a reader is still going through it,
 * gives what decoding into a copy gives. copied() supplies the expected result, and inPlace() runs
 * the other way with a TightReader that grants bytes in stretches and watches the ungranted ones.
 * Where the buffer cannot be used to the end, the result has no code and the caller must read the
 * book again. The later tests take the parts alone: LineSplitter, the recognizer pass,
 * ConcurrentDigest and the memory of BookBytes.
 */
#include "TestFiles.h"
#include "platform/BookBytes.h"
#include "platform/Cp936Codec.h"
#include "text/ConcurrentDigest.h"
#include "text/DisplayLines.h"
#include "text/FileDigest.h"
#include "text/InPlaceDecoding.h"
#include "text/LineSplitter.h"
#include "text/TextDecoder.h"
#include "text/Utf8Recognizer.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Result of either way of decoding, in a form that can be compared field by field. The code is
// empty when decoding in place gave up and the book has to be read again.
struct Decoded
{
    std::optional<int> code;
    QList<QByteArray> lines;
    std::vector<LinePosition> positions;
    std::int64_t chars = 0;
    QByteArray text; // what the lines point into
};

Decoded copied(const QByteArray &bytes)
{
    DecodedText text;
    DisplayLines lines;
    const int code = decodeBook(std::make_shared<BookBytes>(bytes), text, &lines);
    return {code, text.lines(), lines.positions(), lines.totalChars(), text.bytes().toByteArray()};
}

// A reader of the bytes that lets the decoding have no more than it asks for, a stretch at a time,
// and checks at every call that nothing was written where it had not been let write.
struct TightReader
{
    const QByteArray original;
    const BookBytes *file = nullptr;
    // End of the range the decoding may write to: bytes before it have been read, bytes from it on
    // must still equal the original.
    qsizetype granted = 0;
    int calls = 0;
    bool overwritten = false;

    qsizetype operator()(qsizetype wanted)
    {
        ++calls;
        const qsizetype size = original.size();
        // Checked before the grant grows, so it judges what was written under the previous one.
        // With 10 bytes and 4 granted, bytes 4 to 9 are compared.
        if (std::memcmp(file->data() + granted, original.constData() + granted, size_t(size - granted)) != 0)
            overwritten = true;
        // The grant never shrinks and never passes the end. With 1000 bytes and 600 granted, a
        // wish for 1200 gives 1000 and a wish for 0 leaves 600.
        granted = std::max(granted, std::min(wanted, size));
        return granted;
    }
};

struct InPlace
{
    Decoded decoded;
    int readerCalls = 0;
    bool overwritten = false;
    QList<QByteArray> firstLines;
    int whileWaitingCalls = 0;
    QByteArray bytesAfter; // what the bytes read became
};

InPlace inPlace(const QByteArray &bytes)
{
    // A deep copy: the constructor taking pointer and size copies the bytes, so writes to the
    // file's buffer cannot reach the original they are compared with.
    auto file = std::make_shared<BookBytes>(QByteArray(bytes.constData(), bytes.size()));
    TightReader reader{bytes, file.get()};
    InPlace r;
    DecodedText text;
    DisplayLines lines;
    // The reader is wrapped in a lambda holding a reference, so its counts stay in this object
    // even if the callable is copied.
    r.decoded.code = decodeBookInPlace(
        file, text, &lines, [&reader](qsizetype wanted) { return reader(wanted); },
        [&r](const DecodedText &first) {
            ++r.whileWaitingCalls;
            r.firstLines = first.lines();
        });
    r.decoded.lines = text.lines();
    r.decoded.positions = lines.positions();
    r.decoded.chars = lines.totalChars();
    r.decoded.text = text.bytes().toByteArray();
    // Asking for 0 grants nothing more but runs the comparison once again, for writes made after
    // the decoding's last request. It counts as a call too.
    reader(0); // the last check of what was written
    r.readerCalls = reader.calls;
    r.overwritten = reader.overwritten;
    r.bytesAfter = QByteArray(file->data(), bytes.size());
    return r;
}

// The sizes are compared first, because this form of std::equal reads as many elements from b as a
// has.
bool samePositions(const std::vector<LinePosition> &a, const std::vector<LinePosition> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](LinePosition x, LinePosition y) {
               return x.Offset == y.Offset && x.SourceLine == y.SourceLine;
           });
}

// Writes the byte order mark and then each unit in the chosen order: U+4E2D becomes 4E 2D
// big-endian and 2D 4E little-endian. A surrogate pair goes out as its two units, high one first.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

// Several megabytes of Chinese lines with characters outside the code page (surrogate pairs in
// UTF-16, four-byte sequences in UTF-8) scattered so that some fall where a stretch ends.
QString bigText(unsigned seed, qsizetype characters)
{
    // A fixed seed gives the same text on every run, so a failing case can be repeated.
    QRandomGenerator rng(seed);
    const QString pieces[] = {QStringLiteral("第一章　风起云涌"), QStringLiteral("“你好。”"),
                              QString::fromUcs4(U"\U0001F600"), QStringLiteral("abc "), QStringLiteral("镕堃")};
    const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    QString out;
    out.reserve(characters + 100);
    while (out.size() < characters) {
        // Length 0 gives an empty line. Pieces are not cut, so a line may run over: with length 5
        // and 4 units written, an eight-unit piece makes it 12.
        const int length = int(rng.bounded(0, 400));
        for (int n = 0; n < length;) {
            const QString &p = pieces[rng.bounded(int(std::size(pieces)))];
            out += p;
            n += int(p.size());
        }
        // A lone CR followed by an empty line that ends in LF reads in the bytes as one CR LF
        // pair.
        out += breaks[rng.bounded(int(std::size(breaks)))];
    }
    return out;
}

} // namespace

TEST(InPlaceDecoding, GivesWhatTheCopyingDecodeGivesAndWritesOnlyWhereTheReaderHasBeen)
{
    const QByteArray novel = TestFiles::novelUtf8();
    const QString big = bigText(7, 3 << 20);
    const QByteArray bigUtf8 = big.toUtf8();
    // Lines of 201 units, so a stretch's end falls on either half of a pair.
    const QString emoji = (QString::fromUcs4(U"\U0001F600").repeated(100) + QLatin1Char('\n')).repeated(15000);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int code;
    };
    // Contents with a NUL inside are given with an explicit length, since a plain literal would
    // end at the first NUL. Small cases cover marks and damaged ends, the large ones force the
    // conversion through many stretches, and those shifted by one unit move the characters against
    // the stretch ends.
    const Case cases[] = {
        {"empty", QByteArray(), EncodingAnsi},
        {"one byte", QByteArray("\xFF"), EncodingAnsi},
        {"UTF-16 LE mark alone", QByteArray("\xFF\xFE"), EncodingUtf16Le},
        {"UTF-8 mark cut short", QByteArray("\xEF\xBB"), EncodingUnreadable},
        {"UTF-8 with a damaged sequence", QByteArray("a\xE4\xB8\xAD\xE4\xB8\r\nb"), EncodingAnsi},
        {"UTF-8 mark, damaged sequence and NUL",
         QByteArray("\xEF\xBB\xBF"
                    "a\xE4\xB8\r\nb\0c",
                    12),
         EncodingUtf8},
        {"UTF-16 ends at U+0000", QByteArray("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), EncodingUtf16Le},
        {"odd UTF-16 BE tail", QByteArray("\xFE\xFF\x4E\x2D\x00\x0D\x00", 7), EncodingUtf16Be},
        {"novel in UTF-8", novel, EncodingUtf8},
        {"novel in UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + novel, EncodingUtf8},
        {"novel in UTF-16 LE", utf16(QString::fromUtf8(novel), false), EncodingUtf16Le},
        {"novel in code page 936", Cp936::fromUnicode(QString::fromUtf8(novel)), EncodingAnsi},
        {"novel in ASCII", QByteArray(novel.size(), 'a').replace(qsizetype(70), 2, "\r\n"), EncodingAnsi},
        {"megabytes of UTF-8", bigUtf8, EncodingUtf8},
        {"megabytes of UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + bigUtf8, EncodingUtf8},
        {"megabytes of UTF-16 LE", utf16(big, false), EncodingUtf16Le},
        {"megabytes of UTF-16 BE", utf16(big, true), EncodingUtf16Be},
        {"megabytes of UTF-16 BE, one unit off", utf16(big.mid(1), true), EncodingUtf16Be},
        {"surrogate pairs only", utf16(emoji, false), EncodingUtf16Le},
        {"UTF-16 ending at a late U+0000", utf16(big.left(2500000) + QChar(0) + big.left(1000), false),
         EncodingUtf16Le},
        {"surrogate pairs only, one unit off", utf16(QLatin1Char('a') + emoji, false), EncodingUtf16Le},
        {"UTF-8 with a NUL late", bigUtf8.left(5 << 20) + QByteArray(1, '\0') + bigUtf8.left(1000), EncodingUtf8},
        {"code page 936 after a UTF-8 head", bigUtf8.left(20000) + Cp936::fromUnicode(big.left(100000)), EncodingAnsi},
        // Characters that take more bytes as book text than in UTF-8 before any were saved: put
        // back and converted apart. And code page 936 bytes that read as such a character (CD A8).
        {"UTF-8 opening with characters that grow", QStringLiteral("\u0E01\u4DB6").repeated(50).toUtf8() + novel,
         EncodingUtf8},
        {"code page 936 opening with a pair that reads as a rare UTF-8 character",
         QByteArray("\xCD\xA8") + Cp936::fromUnicode(QString::fromUtf8(novel)), EncodingAnsi},
        // Found not UTF-8 only at its end, which is a character stored as one byte: the byte after
        // it must be put back too.
        {"UTF-8 head, a stray byte, and a one-byte character at the end",
         QStringLiteral("中文 ").toUtf8() + QByteArray(16400, 'a') + "\xFF" + QByteArray(3000, 'b') +
             QStringLiteral("Pric€").toUtf8(),
         EncodingAnsi},
    };
    for (const Case &c : cases) {
        const Decoded expected = copied(c.bytes);
        // Confirms the encoding stated in the table through the copying decode first, so a wrong
        // table entry is not taken for a fault of decoding in place.
        ASSERT_EQ(expected.code, c.code) << c.what;
        const InPlace got = inPlace(c.bytes);
        EXPECT_EQ(got.decoded.code, expected.code) << c.what;
        EXPECT_TRUE(got.decoded.lines == expected.lines) << c.what << ": " << got.decoded.lines.size() << " lines";
        EXPECT_TRUE(samePositions(got.decoded.positions, expected.positions)) << c.what;
        EXPECT_EQ(got.decoded.chars, expected.chars) << c.what;
        EXPECT_TRUE(got.decoded.text == expected.text) << c.what << ": " << got.decoded.text.size() << " bytes";
        EXPECT_FALSE(got.overwritten) << c.what;
        // Such a book may first have been converted as UTF-8 over its own bytes. Its lines are the
        // raw bytes, so everything converted on trial must have been put back.
        if (c.code == EncodingAnsi) {
            EXPECT_TRUE(got.bytesAfter == c.bytes) << c.what << ": the bytes the lines point into are as read";
        }
        // The count includes the final check in inPlace(), so more than 2 means that the decoding
        // itself asked at least twice.
        if (c.bytes.size() > (2 << 20)) {
            EXPECT_GT(got.readerCalls, 2) << c.what << ": converted behind the reader, a stretch at a time";
        }
        // The first lines handed over while waiting are the book's first lines.
        if (c.code > 0 && c.bytes.size() > (2 << 20)) {
            EXPECT_EQ(got.whileWaitingCalls, 1) << c.what;
            // Without a lower bound an empty list would pass, as it equals the empty start of any
            // book.
            ASSERT_GT(got.firstLines.size(), 100) << c.what;
            ASSERT_LE(got.firstLines.size(), got.decoded.lines.size()) << c.what;
            EXPECT_TRUE(got.firstLines == got.decoded.lines.mid(0, got.firstLines.size())) << c.what;
        }
    }
}

TEST(InPlaceDecoding, ABookFoundNotUtf8TooLateIsReadAgain)
{
    // UTF-8 for more than can be put back, then code page 936: the caller must read it again.
    const QByteArray bytes =
        bigText(3, 200000).toUtf8() + Cp936::fromUnicode(QStringLiteral("第一章\r\n")).repeated(20000);
    ASSERT_EQ(copied(bytes).code, EncodingAnsi);
    const InPlace got = inPlace(bytes);
    // No code and no lines: the buffer already holds converted text whose original bytes are lost,
    // so no partial result may be handed out.
    EXPECT_FALSE(got.decoded.code.has_value());
    EXPECT_TRUE(got.decoded.lines.isEmpty());
    // Giving up does not loosen the rule on writing; the bytes not yet granted are still as they
    // were.
    EXPECT_FALSE(got.overwritten);
}

TEST(InPlaceDecoding, UnitsThatGrowWithNothingSavedBeforeThemAreReadAgain)
{
    // Thai takes four bytes of book text for a unit of two; the mark leaves room for one only.
    const QByteArray bytes = utf16(QString(300, QChar(0x0E01)) + QStringLiteral("abc"), false);
    // The copying decode has a separate output and manages this text, so giving up below is due to
    // the shared buffer alone.
    ASSERT_EQ(copied(bytes).code, EncodingUtf16Le);
    // After n units, 2 + 2n bytes have been read but 4n are needed. One unit fits, 4 bytes in 4;
    // the second would need 8 where 6 have been read.
    const InPlace got = inPlace(bytes);
    EXPECT_FALSE(got.decoded.code.has_value());
    EXPECT_FALSE(got.overwritten);
}

TEST(InPlaceDecoding, MappedBooksAreDecodedWithoutChange)
{
    QTemporaryDir dir;
    const QByteArray bytes = Cp936::fromUnicode(QStringLiteral("第一章　风起\r\n正文\r\n"));
    const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), bytes);
    std::shared_ptr<BookBytes> file;
    ASSERT_EQ(BookBytes::open(path, file), BookBytes::Status::Ok);
    // What follows holds for a mapped file only, so the test stops here if the book was read into
    // memory instead.
    ASSERT_TRUE(file->isMapped());
    // A null pointer tells the decoding that it has no buffer to write into.
    EXPECT_EQ(file->writableData(), nullptr);
    DecodedText text;
    int calls = 0;
    const std::optional<int> code = decodeBookInPlace(file, text, nullptr, [&calls](qsizetype) {
        ++calls;
        // Grants nothing; the count below shows that the decoding never asked.
        return qsizetype(0);
    });
    EXPECT_EQ(code, EncodingAnsi);
    EXPECT_EQ(text.lines(), (QList<QByteArray>{Cp936::fromUnicode(u"第一章　风起"), Cp936::fromUnicode(u"正文")}));
    EXPECT_EQ(calls, 0);
}

TEST(InPlaceDecoding, LineSplitterGivesTheSameLinesWhereverTheTextIsCut)
{
    QRandomGenerator rng(99);
    const QByteArray pieces[] = {"ab", "\r", "\n", "\r\n", Cp936::fromUnicode(u"中文"), QByteArray(300, 'x')};
    for (int round = 0; round < 40; ++round) {
        QByteArray text;
        // Pieces are added whole, so the text ends up between 3000 and 3299 bytes long.
        while (text.size() < 3000)
            text += pieces[rng.bounded(int(std::size(pieces)))];
        // Every fifth round overwrites one random byte with NUL, which may fall inside a line
        // break or on half of a two-byte character. Both splitters must then agree on where the
        // text ends.
        if (round % 5 == 0)
            text[int(rng.bounded(text.size()))] = '\0';
        // A longest line of 100 bytes cuts the long runs where their display lines end.
        LineSplitter whole(text.size(), nullptr, 100);
        whole.split(text.constData(), text.size(), true);
        const qsizetype wholeEnd = whole.textEnd();
        // These bounds from a single call are the reference for the split in small steps.
        const std::vector<qsizetype> expected = whole.takeBounds();

        DisplayLines lines;
        LineSplitter pieceByPiece(text.size(), &lines, 100);
        for (qsizetype at = 0; at < text.size();) {
            // The position is an end counted from the start of the text, not the length of a
            // piece. Steps of 1 to 8 bytes let cuts fall between CR and LF and between the two
            // halves of a character.
            at = std::min(text.size(), at + qsizetype(rng.bounded(1, 9)));
            pieceByPiece.split(text.constData(), at, false);
        }
        // Only this call says that no more text follows, which settles a last line without a break
        // and a CR standing at the very end.
        pieceByPiece.split(text.constData(), text.size(), true);
        EXPECT_EQ(pieceByPiece.textEnd(), wholeEnd) << "round " << round;
        const std::vector<qsizetype> got = pieceByPiece.takeBounds();
        EXPECT_EQ(got, expected) << "round " << round;
        // There is one bound more than there are lines, so three bounds mean two lines; no bounds
        // at all mean none.
        EXPECT_EQ(lines.sourceLines(), int(expected.empty() ? 0 : expected.size() - 1)) << "round " << round;
    }
}

TEST(InPlaceDecoding, RecognizerPassTakenInStretchesGivesWhatOnePassGives)
{
    // Valid UTF-8, text with a five-byte form and an overlong NUL near its start, code page 936,
    // and ASCII that breaks off inside a character at its last two bytes.
    const QByteArray texts[] = {
        bigText(11, 20000).toUtf8(),
        QByteArray("a\xE4\xB8\xAD\xF8\x88\x80\x80\x80z\xC0\x80") + bigText(12, 5000).toUtf8(),
        Cp936::fromUnicode(bigText(13, 5000)),
        QByteArray(5000, 'a') + QByteArray("\xE4\xB8"),
    };
    QRandomGenerator rng(5);
    for (const QByteArray &text : texts) {
        QByteArray once(text.size(), '\0');
        const Utf8Recognizer::Result expected = Utf8Recognizer::convert(text.constData(), text.size(), once.data());
        QByteArray buffer = text; // converted where it lies
        Utf8Recognizer::Pass pass(buffer.constData(), buffer.size(), buffer.size(), buffer.data());
        // The pass stops by itself, at the end or on a verdict. Each step asks for at least one
        // byte more than was read, and at most 39, so characters are cut at many places.
        while (!pass.stopped())
            pass.advance(pass.bytesRead() + qsizetype(rng.bounded(1, 40)));
        const Utf8Recognizer::Result got = pass.result();
        // Just the answer "UTF-8 or not" is compared. Output and lengths are compared only when it
        // is UTF-8.
        EXPECT_EQ(got.verdict == Utf8Recognizer::Verdict::Utf8, expected.verdict == Utf8Recognizer::Verdict::Utf8);
        if (expected.verdict == Utf8Recognizer::Verdict::Utf8) {
            EXPECT_EQ(got.written, expected.written);
            EXPECT_EQ(got.textLength, expected.textLength);
            EXPECT_TRUE(buffer.left(got.written) == once.left(expected.written));
        }
    }
}

TEST(InPlaceDecoding, ConcurrentDigestTellsHowFarItHasRead)
{
    const QByteArray bytes = bigText(21, 2 << 20).toUtf8();
    // The view does not own the bytes; they are declared first and so outlive the digest.
    ConcurrentDigest digest(QByteArrayView(bytes.constData(), bytes.size()));
    // It may return more than was asked for, as the reading goes on meanwhile, but not less while
    // the text is long enough. These 2 << 20 units take about 5 million bytes in UTF-8.
    EXPECT_GE(digest.waitFor(3 << 20), qsizetype(3 << 20));
    // A wish beyond the end is answered with the size, instead of waiting for bytes that will not
    // come.
    EXPECT_EQ(digest.waitFor(bytes.size() + 10), bytes.size());
    EXPECT_EQ(digest.result(), bytesDigest(bytes));
    EXPECT_TRUE(digest.isReady());

    ConcurrentDigest empty{QByteArrayView()};
    // With nothing to read the wait returns 0 at once, and the digest is that of empty content.
    EXPECT_EQ(empty.waitFor(1), 0);
    EXPECT_EQ(empty.result(), bytesDigest(QByteArray()));
}

TEST(InPlaceDecoding, SpareBytesPastTheTextAreGivenBack)
{
    auto file = std::make_shared<BookBytes>(QByteArray(8 << 20, 'a'));
    // Shortens the text but keeps the memory: the size falls to 1000 while memoryUse() still
    // counts the full 8 MiB.
    file->truncate(1000);
    EXPECT_EQ(file->size(), 1000);
    EXPECT_GE(file->memoryUse(), 8 << 20);
    file->releaseSpare();
    EXPECT_EQ(file->memoryUse(), 1000);
    // The text itself must come through the release of the spare memory unchanged.
    EXPECT_TRUE(file->view() == QByteArray(1000, 'a'));
}
