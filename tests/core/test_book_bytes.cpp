/*
 * Checks how a book's bytes get from disk into lines and pages: when BookBytes maps a file and
 * when it reads it, what loadTextFile does with cut, empty or oversized books, and whether display
 * lines built during decoding paginate like those PageModel works out itself. The tests that need
 * files write them into a temporary folder of their own. The memory figure that MemoryLimit
 * overrides is shared by the whole process, so it has to be put back before a test ends. The last
 * test covers PageListModel, whose rows get their text on demand.
 */
#include "TestFiles.h"
#include "platform/AvailableMemory.h"
#include "platform/BookBytes.h"
#include "platform/Cp936Codec.h"
#include "reader/PageListModel.h"
#include "text/DisplayLines.h"
#include "text/FileDigest.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Code page 936 text of n lines, each a mix of ASCII and double-byte characters of varying length.
QByteArray mixedBook(int n)
{
    // The fixed seed gives the same book on every run, so sizes derived from it, such as a memory
    // limit of a quarter of the book, stay the same too.
    QByteArray text;
    QRandomGenerator rng(19);
    for (int i = 0; i < n; ++i) {
        const int chars = int(rng.bounded(120));
        for (int c = 0; c < chars; ++c) {
            // About a quarter of the characters are single bytes, which puts the pairs at odd and
            // even offsets alike. The other branch takes 2 or 4 bytes of the literal and keeps the
            // last two, so it adds either B5 DA or D2 BB.
            if (rng.bounded(4) == 0)
                text += char('a' + rng.bounded(26));
            else
                text += QByteArray("\xB5\xDA\xD2\xBB", 2 + 2 * int(rng.bounded(2))).right(2);
        }
        text += i % 3 == 0 ? "\r\n" : "\n";
    }
    return text;
}

// Sets the memory figure for one scope. The destructor also runs when an ASSERT leaves the test
// early, so the override cannot reach the next test. Limits must not be nested: the end of the
// inner one passes -1 and does not bring back the outer figure.
struct MemoryLimit
{
    explicit MemoryLimit(qint64 bytes)
    {
        AvailableMemory::overrideForTests(bytes);
    }
    ~MemoryLimit()
    {
        AvailableMemory::overrideForTests(-1);
    }
};

} // namespace

TEST(BookBytes, RegularFilesAreMappedAndOthersRefused)
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), "abc\r\n");
    std::shared_ptr<const BookBytes> bytes;
    ASSERT_EQ(BookBytes::open(path, bytes), BookBytes::Status::Ok);
    EXPECT_TRUE(bytes->isMapped());
    EXPECT_EQ(bytes->view(), QByteArrayView("abc\r\n"));
    EXPECT_EQ(bytes->memoryUse(), 0);
    const QString empty = TestFiles::write(dir, QStringLiteral("empty.txt"), QByteArray());
    ASSERT_EQ(BookBytes::open(empty, bytes), BookBytes::Status::Ok);
    EXPECT_EQ(bytes->size(), 0);
    // A folder, a missing file, a path through a regular file, a device and an empty path. On the
    // first round bytes still holds the empty book, so the null check shows that a failed open
    // clears the pointer it was given.
    for (const QString &p : {dir.path(), dir.filePath(QStringLiteral("missing.txt")), path + QStringLiteral("/x"),
                             QStringLiteral("/dev/zero"), QString()}) {
        EXPECT_EQ(BookBytes::open(p, bytes), BookBytes::Status::Unreadable) << p.toStdString();
        EXPECT_EQ(bytes, nullptr);
    }
}

// A book converted anyway is read into memory once (its bytes are let go after the conversion);
// a code page 936 book stays mapped unless it is wanted for one pass only, and a book that does
// not fit in the memory left is mapped. The bytes are the file's either way.
TEST(BookBytes, BooksConvertedAnywayAreReadAndCodePage936BooksMapped)
{
    QTemporaryDir dir;
    const QByteArray gbk = mixedBook(500);
    const QString text = Cp936::toUnicode(gbk);
    QByteArray utf16(text.size() * 2, Qt::Uninitialized);
    // Copies the units in the machine's own byte order; the case with the FF FE mark below relies
    // on that being little-endian.
    std::memcpy(utf16.data(), text.utf16(), size_t(utf16.size()));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        BookBytes::Use use;
        // Passed to MemoryLimit; -1 leaves the real figure in place.
        qint64 memory;
        bool mapped;
    };
    // The repeat count of 9 MiB / size + 1 gives more than 9 MiB whatever the size of the text,
    // and whole copies never end inside a character. The two cases with 1000 bytes of memory
    // repeat earlier ones and differ only in that limit.
    const Case cases[] = {
        {"code page 936", gbk, BookBytes::Use::Keep, -1, true},
        {"code page 936 for one pass", gbk, BookBytes::Use::OnePass, -1, false},
        {"UTF-8", text.toUtf8(), BookBytes::Use::Keep, -1, false},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8(), BookBytes::Use::Keep, -1, false},
        {"UTF-16 LE with a mark", "\xFF\xFE" + utf16, BookBytes::Use::Keep, -1, false},
        {"ASCII", QByteArray(5000, 'a'), BookBytes::Use::Keep, -1, true},
        {"UTF-8 of more than 8 MiB, read in two halves",
         text.toUtf8().repeated(9 * 1024 * 1024 / text.toUtf8().size() + 1), BookBytes::Use::Keep, -1, false},
        {"UTF-8 in too little memory", text.toUtf8(), BookBytes::Use::Keep, 1000, true},
        {"one pass in too little memory", gbk, BookBytes::Use::OnePass, 1000, true},
    };
    for (const Case &c : cases) {
        const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), c.bytes);
        // Set before the open, so that the choice between mapping and reading is made under this
        // limit.
        const MemoryLimit limit(c.memory);
        std::shared_ptr<const BookBytes> file;
        ASSERT_EQ(BookBytes::open(path, file, c.use), BookBytes::Status::Ok) << c.what;
        EXPECT_EQ(file->isMapped(), c.mapped) << c.what;
        // One comparison serves both outcomes: a book that was read must account for at least its
        // own size, a mapped one for less than that.
        EXPECT_EQ(file->memoryUse() >= c.bytes.size(), !c.mapped) << c.what;
        EXPECT_TRUE(file->view() == QByteArrayView(c.bytes)) << c.what;
    }
}

TEST(BookBytes, AMappedBookCutShortReadsNulsInsteadOfStopping)
{
    QTemporaryDir dir;
    const QByteArray book = mixedBook(3000); // well over a few pages of memory
    const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), book);
    DecodedText text;
    ASSERT_EQ(loadTextFile(path, text), EncodingAnsi);
    const int lines = text.lineCount();
    // A copy, because line() gives a view of the mapped bytes, and the cut below changes those.
    const QByteArray lastBefore = text.line(lines - 1).toByteArray();
    ASSERT_FALSE(lastBefore.isEmpty());
    // Shortens the very file that is mapped. The line table was built before, so the last line
    // keeps its offset and length while its bytes are gone.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 100), 0);
    // The first page of memory still holds the file's first 100 bytes; past it the book reads NULs.
    EXPECT_EQ(text.bytes().first(100), QByteArrayView(book).first(100));
    const QByteArrayView last = text.line(lines - 1);
    EXPECT_EQ(last.size(), lastBefore.size());
    EXPECT_EQ(last.toByteArray(), QByteArray(lastBefore.size(), '\0'));
    EXPECT_EQ(bytesDigest(text.bytes().sliced(4096, 8)), bytesDigest(QByteArray(8, '\0')));
    // A file removed while mapped keeps its pages: the book reads as it was.
    DecodedText kept;
    const QString other = TestFiles::write(dir, QStringLiteral("other.txt"), book);
    ASSERT_EQ(loadTextFile(other, kept), EncodingAnsi);
    ASSERT_TRUE(QFile::remove(other));
    EXPECT_EQ(kept.line(kept.lineCount() - 1), QByteArrayView(lastBefore));
}

TEST(BookBytes, TheDigestOfTheBytesInMemoryIsTheFileDigest)
{
    QTemporaryDir dir;
    for (const QByteArray &bytes : {QByteArray(), QByteArray("abc"), mixedBook(5000)}) {
        const QString path = TestFiles::write(dir, QStringLiteral("book.txt"), bytes);
        std::shared_ptr<const BookBytes> file;
        ASSERT_EQ(BookBytes::open(path, file), BookBytes::Status::Ok);
        EXPECT_EQ(bytesDigest(file->view()), fileDigest(path));
        EXPECT_EQ(bytesDigest(file->view()).size(), 32);
    }
    // The loop shows only that the two functions agree with each other; this fixed value pins the
    // digest itself and its upper-case form.
    EXPECT_EQ(bytesDigest("abc"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}

TEST(BookBytes, ABookLargerThanTheMemoryLeftIsRefused)
{
    QTemporaryDir dir;
    const QByteArray gbk = mixedBook(2000);
    // The one character outside ASCII makes this UTF-8 that has to be converted, so memory is
    // needed for more than 200,000 bytes of text.
    const QByteArray utf8 = "\xE4\xB8\x80 one\r\n" + QByteArray(200000, 'a');
    const QString gbkPath = TestFiles::write(dir, QStringLiteral("gbk.txt"), gbk);
    const QString utf8Path = TestFiles::write(dir, QStringLiteral("utf8.txt"), utf8);
    DecodedText text;
    {
        // A mapped code page 936 book needs only its line tables; a converted one its text too.
        const MemoryLimit limit(gbk.size() / 4);
        // The limit is a quarter of this book's size, so the load can succeed only when the mapped
        // text is not counted.
        EXPECT_EQ(loadTextFile(gbkPath, text), EncodingAnsi);
        EXPECT_EQ(loadTextFile(utf8Path, text), EncodingTooLarge);
        // text held the other book until now; a refused load leaves it empty instead of keeping
        // the old lines.
        EXPECT_EQ(text.lineCount(), 0);
    }
    {
        const MemoryLimit limit(100);
        EXPECT_EQ(loadTextFile(gbkPath, text), EncodingTooLarge);
    }
    // Both limits ended with their blocks, so the file refused above now loads into the same
    // object.
    EXPECT_EQ(loadTextFile(utf8Path, text), EncodingUtf8);
    EXPECT_EQ(text.lineCount(), 2);
}

TEST(BookBytes, AFileOfNulsIsAnEmptyBook)
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("nuls.txt"), QByteArray(1 << 20, '\0'));
    DecodedText text;
    DisplayLines displayLines;
    ASSERT_EQ(loadTextFile(path, text, &displayLines), EncodingAnsi);
    // The first byte is already a NUL, which ends the text, so there is no line at all rather than
    // one empty line.
    EXPECT_EQ(text.lineCount(), 0);
    EXPECT_EQ(text.textLength(), 0);
    EXPECT_TRUE(displayLines.positions().empty());
}

TEST(TextDecoder, LinesLongerThanThePageModelAddressesAreCutWhereDisplayLinesEnd)
{
    // A line of about 1,000 bytes, mostly double-byte characters with ASCII at odd places, cut at
    // most 200 bytes long: the display lines stay exactly what the whole line gives.
    QByteArray line;
    QRandomGenerator rng(7);
    // Stops at 1,000 or 1,001 bytes, depending on whether the last character added is a pair that
    // steps over the mark.
    while (line.size() < 1000)
        line += rng.bounded(5) == 0 ? QByteArray("x") : QByteArray("\xB0\xA1");
    const QByteArray book = "first\r\n" + line + "\r\nlast";
    DecodedText whole;
    ASSERT_EQ(decodeText(book, whole), EncodingAnsi);
    ASSERT_EQ(whole.lineCount(), 3);
    DecodedText cut;
    DisplayLines cutLines;
    ASSERT_EQ(decodeBook(std::make_shared<BookBytes>(book), cut, &cutLines, 200), EncodingAnsi);
    // 1,000 bytes in pieces of at most 200 are at least five, which makes seven lines with "first"
    // and "last". More than seven asks for a sixth piece, which cuts falling short of 200 bytes
    // give.
    ASSERT_GT(cut.lineCount(), 7);
    QByteArray joined;
    for (int k = 1; k < cut.lineCount() - 1; ++k) {
        EXPECT_LE(cut.lineLength(k), 200);
        joined += cut.line(k).toByteArray();
    }
    EXPECT_EQ(joined, line);
    EXPECT_EQ(cut.line(cut.lineCount() - 1), QByteArrayView("last"));

    PageModel a, b;
    a.paginate(std::move(whole), PageGeometry());
    // This model takes the display lines made during decoding, while the other works them out from
    // the uncut line.
    b.paginate(std::move(cut), PageGeometry(), &cutLines);
    ASSERT_EQ(a.pageCount(), b.pageCount());
    EXPECT_EQ(a.totalChars(), b.totalChars());
    for (int p = 0; p < a.pageCount(); ++p) {
        ASSERT_EQ(a.lineCount(p), b.lineCount(p));
        for (int n = 0; n < a.lineCount(p); ++n) {
            EXPECT_EQ(a.line(p, n), b.line(p, n)) << p << " " << n;
            EXPECT_LE(b.linePos(p, n).Offset, 200);
        }
    }
}

TEST(TextDecoder, DisplayLinesBuiltWhileDecodingEqualThoseOfThePageModel)
{
    const QByteArray book = mixedBook(4000);
    for (const QByteArray &bytes : {book, Cp936::toUtf8(book)}) {
        DecodedText text;
        DisplayLines built;
        ASSERT_GE(decodeBook(std::make_shared<BookBytes>(bytes), text, &built), 0);
        DecodedText again;
        ASSERT_GE(decodeText(bytes, again), 0);
        PageModel fused, separate;
        fused.paginate(std::move(text), PageGeometry(), &built);
        separate.paginate(std::move(again), PageGeometry());
        ASSERT_EQ(fused.pageCount(), separate.pageCount());
        EXPECT_EQ(fused.totalChars(), separate.totalChars());
        for (int p = 0; p < fused.pageCount(); ++p) {
            for (int n = 0; n < fused.lineCount(p); ++n) {
                // Position is compared as well as text, since two display lines can read the same
                // and yet point at different places in the book.
                ASSERT_EQ(fused.linePos(p, n).Offset, separate.linePos(p, n).Offset);
                ASSERT_EQ(fused.linePos(p, n).SourceLine, separate.linePos(p, n).SourceLine);
                ASSERT_EQ(fused.line(p, n), separate.line(p, n));
            }
        }
    }
}

TEST(PageListModel, FirstLinesAreMadeOnlyForTheRowsAskedFor)
{
    PageListModel rows;
    QList<int> asked;
    // The source notes each row it is asked for, which tells text made on demand from text made up
    // front.
    rows.setRows(30000, [&asked](int row) {
        asked.append(row);
        return QStringLiteral("row %1").arg(row);
    });
    EXPECT_EQ(rows.rowCount(), 30000);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(rows.data(rows.index(29999, 1), Qt::DisplayRole).toString(), QStringLiteral("row 29999"));
    EXPECT_EQ(rows.data(rows.index(29999, 0), Qt::DisplayRole).toString(), QStringLiteral("30000"));
    EXPECT_EQ(rows.row(29999).firstLine, QStringLiteral("row 29999")); // kept, not asked again
    // The text of this row was read through data() and again through row(), yet the source ran
    // once; the number column did not need it.
    EXPECT_EQ(asked, QList<int>{29999});
    rows.setImageIndex(5, 1);
    EXPECT_EQ(rows.row(5).imageIndex, 1);
    EXPECT_EQ(rows.row(6).imageIndex, 0);
    rows.setImageIndex(5, 0);
    EXPECT_EQ(rows.row(5).imageIndex, 0);
    // A new source replaces every first line; icons stay.
    rows.setImageIndex(7, 1);
    // The text kept for row 29999 has to be dropped here, or the next check would still see "row
    // 29999".
    rows.setCaptionSource([](int row) { return QStringLiteral("new %1").arg(row); });
    EXPECT_EQ(rows.row(29999).firstLine, QStringLiteral("new 29999"));
    EXPECT_EQ(rows.row(7).imageIndex, 1);
    EXPECT_EQ(rows.data(rows.index(30000, 1), Qt::DisplayRole), QVariant());
}
