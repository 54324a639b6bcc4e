/*
 * Checks that counting a book's figures block by block gives the same encoding, digest, source
 * lines, pages and characters as decoding it whole. Each sample is written to a temporary file for
 * the streamed count, while the same bytes go through the whole decode in memory to give the
 * expected values. Code page 936 samples must be counted at several block sizes. Books with a
 * mark, in UTF-8, in long pure ASCII or made of one huge line must come back as Whole, and a
 * missing file or a folder as Unreadable.
 */
#include "TestFiles.h"
#include "platform/BookBytes.h"
#include "platform/Cp936Codec.h"
#include "text/BookFigures.h"
#include "text/DisplayLines.h"
#include "text/FileDigest.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The figures of the whole decode: the book held, decoded, wrapped and dealt into pages.
BookFigures wholeFigures(const QByteArray &bytes)
{
    BookFigures f;
    DecodedText text;
    DisplayLines lines;
    f.encoding = decodeBook(std::make_shared<BookBytes>(bytes), text, &lines);
    PageModel pages;
    pages.paginate(std::move(text), PageGeometry(), &lines);
    // Taken over the raw bytes, breaks and anything after a NUL included, while the three counts
    // below come from the decoded pages.
    f.digest = bytesDigest(bytes);
    f.sourceLines = pages.sourceLineCount();
    f.pages = pages.pageCount();
    f.chars = pages.totalChars();
    return f;
}

// Uses EXPECT rather than ASSERT, so one run reports each figure that differs, not just the first.
void expectSameFigures(const BookFigures &streamed, const BookFigures &whole, const char *what)
{
    EXPECT_EQ(streamed.encoding, whole.encoding) << what;
    EXPECT_EQ(streamed.digest, whole.digest) << what;
    EXPECT_EQ(streamed.sourceLines, whole.sourceLines) << what;
    EXPECT_EQ(streamed.pages, whole.pages) << what;
    EXPECT_EQ(streamed.chars, whole.chars) << what;
}

// Code page 936 lines of random lengths: double-byte characters, ASCII, a stray lead byte, 0xFF,
// and every kind of break, a long line now and then so lines cross many blocks.
QByteArray randomBook(QRandomGenerator &rng, qsizetype bytes)
{
    // The lone 0xB0 may pair with the first byte of whatever piece or break follows it, and the
    // second byte of A1 40 is an ASCII value, so what a byte means depends on the one before it.
    const QByteArray pieces[] = {Cp936::fromUnicode(QStringLiteral("第一章　风起")), QByteArray("Chapter 1 "),
                                 QByteArray("\xB0"), QByteArray("\xFF"), QByteArray("\xA1\x40\x81\x7F")};
    const QByteArray breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\n\r\n"};
    QByteArray out;
    while (out.size() < bytes) {
        // About three lines in a hundred aim at 2000 to 8999 bytes, the others at 0 to 299; a
        // target of 0 leaves an empty line.
        const int length = rng.bounded(100) < 3 ? int(rng.bounded(2000, 9000)) : int(rng.bounded(0, 300));
        QByteArray line;
        // Pieces go in whole, so a line can pass its target, but by less than the length of its
        // last piece.
        while (line.size() < length)
            line += pieces[rng.bounded(int(std::size(pieces)))];
        out += line + breaks[rng.bounded(int(std::size(breaks)))];
    }
    return out;
}

} // namespace

TEST(StreamedFigures, CountAsTheWholeDecodeDoesWhateverTheBlocks)
{
    QTemporaryDir dir;
    QRandomGenerator rng(936);
    const QByteArray novel = Cp936::fromUnicode(TestFiles::novelText(60000, 3));
    const QByteArray random = randomBook(rng, 120000);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // A lead byte or a CR at the very end has no next byte to settle it, so the count has to close
    // it at the end of the file.
    const Case cases[] = {
        {"novel", novel},
        {"random lines", random},
        {"no break at the end", random + "\xD6\xD0\xCE\xC4"},
        {"a lead byte last", random + "ab\xB0"},
        {"a CR last", random + "\r"},
        {"a NUL beyond the head ends the text", random.left(100000) + QByteArray(1, '\0') + random.mid(100000)},
        {"a NUL inside a line", QByteArray("\xD6\xD0 one\r\ntwo") + QByteArray(1, '\0') + "three\r\nfour\r\n"},
        {"a NUL first", QByteArray(1, '\0') + random.left(1000)},
        {"breaks only", QByteArray("\r\n\r\n\n\r\r")},
        {"empty", QByteArray()},
        {"ASCII within the head", QByteArray("plain text\r\nsecond line")},
    };
    for (const Case &c : cases) {
        const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), c.bytes);
        const BookFigures whole = wholeFigures(c.bytes);
        // The comparison is only meant for books the whole decode calls code page 936; a sample
        // that came out otherwise stops the test.
        ASSERT_EQ(whole.encoding, EncodingAnsi) << c.what;
        // Blocks of 1 separate the two bytes of each double-byte character and of each CR LF.
        // Blocks of 7, being odd, drift against the pairs, so some are split and some are not.
        for (const qsizetype block :
             {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(4096), StreamedFigures::kBlockBytes}) {
            BookFigures streamed;
            ASSERT_EQ(StreamedFigures::count(path, streamed, block), StreamedFigures::Outcome::Counted)
                << c.what << " in blocks of " << block;
            expectSameFigures(streamed, whole, c.what);
        }
    }
    // Figures that can be told apart: the random book has lines of several pages.
    BookFigures f;
    ASSERT_EQ(StreamedFigures::count(TestFiles::write(dir, QStringLiteral("r.txt"), random), f, 4096),
              StreamedFigures::Outcome::Counted);
    EXPECT_GT(f.pages, 10);
    EXPECT_GT(f.chars, 50000);
}

TEST(StreamedFigures, LeaveToTheWholeDecodeWhatItsHeadCannotTell)
{
    QTemporaryDir dir;
    const QByteArray utf8 = TestFiles::novelUtf8().left(200000);
    const QByteArray ascii = QByteArray("an English book\r\n").repeated(20000); // beyond the head
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // The last case is one line of 9 << 20 two-byte characters, nearly 19 million bytes without a
    // break.
    const Case cases[] = {
        {"UTF-8", utf8},
        {"a UTF-8 mark", "\xEF\xBB\xBF" + utf8},
        {"a UTF-16 mark", QByteArray("\xFF\xFE"
                                     "a\0b\0",
                                     6)},
        {"a big-endian mark", QByteArray("\xFE\xFF\0a", 4)},
        {"ASCII longer than the head", ascii},
        {"a line longer than the streamed ones", QByteArray("\xD6\xD0").repeated(9 << 20)},
    };
    for (const Case &c : cases) {
        BookFigures f;
        EXPECT_EQ(StreamedFigures::count(TestFiles::write(dir, QStringLiteral("book.txt"), c.bytes), f),
                  StreamedFigures::Outcome::Whole)
            << c.what;
    }
    // UTF-8 whose first sequences are damaged still passes the tolerant rule as a whole book: a
    // head that sees only the damage must not call it code page 936.
    QByteArray damaged = QByteArray("\xC3\x28 \xE2\x28\xA1 ") + utf8;
    // Settles the premise first: the whole decode does call this book UTF-8, so a streamed count
    // as code page 936 would contradict it.
    ASSERT_EQ(wholeFigures(damaged).encoding, EncodingUtf8);
    BookFigures f;
    EXPECT_EQ(StreamedFigures::count(TestFiles::write(dir, QStringLiteral("d.txt"), damaged), f, 1),
              StreamedFigures::Outcome::Whole);
}

TEST(StreamedFigures, UnreadableBooks)
{
    QTemporaryDir dir;
    BookFigures f;
    EXPECT_EQ(StreamedFigures::count(dir.filePath(QStringLiteral("missing.txt")), f),
              StreamedFigures::Outcome::Unreadable);
    EXPECT_EQ(StreamedFigures::count(dir.path(), f), StreamedFigures::Outcome::Unreadable);
}
