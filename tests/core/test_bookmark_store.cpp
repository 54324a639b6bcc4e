/*
 * Follows bookmarks from page starts to a line in Mark.dat and back, then to their menu captions.
 * A record holds "byte/line" positions joined by "|", with the reading position after "^"; the
 * MarkRecord tests build and resolve such text without touching a file. The store tests then save
 * records under a book identity and compare the whole file byte for byte, including the cases
 * where it must stay unwritten. They run in a temporary folder of their own, and save takes the
 * new record along with the one loaded earlier, because an equal pair needs no write. The caption
 * tests cover padding and cutting by CP936 bytes.
 */
#include "TestFiles.h"
#include "reader/MarkCaptions.h"
#include "bookmarks/MarkRecord.h"
#include "platform/Cp936Codec.h"
#include "records/BookmarkStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using MarkRecord::PagePosition;

namespace {

QByteArray bytes(const char *text)
{
    return QByteArray(text);
}

// A book of 400 source lines: line 1 runs from page 0 into page 1 (page 1 begins at byte 2800
// of it), and source line 5 fills pages 3, 4 and 5 by itself.
QVector<PagePosition> bookStarts()
{
    // Each pair is {byte within the source line, source line}, the same order as in the text
    // "2800/1". The index is the page number from 0, and the pairs ascend by line, then by byte.
    return {{0, 0}, {2800, 1}, {0, 3}, {0, 5}, {3200, 5}, {6400, 5}, {0, 6}};
}
// Source lines count from 0, so 400 of them end at 399: "0/399" still resolves to page 6, "0/400"
// to no page.
constexpr int BookLastLine = 399;

struct StoreFixture : ::testing::Test
{
    QTemporaryDir dir;
    QString data() const
    {
        return dir.filePath(QStringLiteral("Data"));
    }
    QString markPath() const
    {
        return dir.filePath(QStringLiteral("Data/Mark.dat"));
    }
    // Makes the folder but not Mark.dat, so a test that skips writeMark starts with no file at
    // all.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data")));
    }
    QString writeMark(const QByteArray &content)
    {
        return TestFiles::write(dir, QStringLiteral("Data/Mark.dat"), content);
    }
    QByteArray markBytes() const
    {
        return TestFiles::read(markPath());
    }
};

} // namespace

TEST(MarkRecord, BuildRecordFromPagesAndCurrentPage)
{
    const QVector<PagePosition> starts = {{0, 0}, {2800, 1}, {0, 3}, {0, 57}, {3120, 212}, {0, 300}, {80, 340}};
    struct Case
    {
        QVector<bool> marked;
        // Counts from 1, while marked is indexed from 0: current page 5 adds starts[4], which
        // gives "^3120/212". The "^" part is left out for page 1, for 0 and for a number past the
        // last page.
        int currentPage;
        const char *record;
    } cases[] = {
        {{false, false, false, false, false, false, false}, 1, ""},        // first page, no marks: no entry
        {{true, false, false, false, false, false, false}, 1, "0/0"},      // only the first page
        {{false, false, false, false, false, false, false}, 7, "^80/340"}, // reading on page 7
        {{true, true, false, true, false, false, false}, 5, "0/0|2800/1|0/57^3120/212"},
        {{false, false, false, false, false, false, true}, 0, "80/340"}, // no current page yet
        {{false, false, true, false, false, false, false}, 8, "0/3"},    // beyond the last page
        {{false, false, false, false, false, false, false}, 2, "^2800/1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkRecord::buildRecord(starts, c.marked, c.currentPage), bytes(c.record)) << c.record;
    // With no pages there is no position to write, whatever the current page says.
    EXPECT_EQ(MarkRecord::buildRecord({}, {}, 3), QByteArray());
}

TEST(MarkRecord, PosToPageResolvesPositionsToPages)
{
    // The answer is the last page that starts at or before the position, comparing the line first
    // and then the byte. "2799/1" lies before {2800, 1} and gives page 0; "0/2" lies after it but
    // before {0, 3} and gives page 1. A position before the first start, such as "-5/0", gives -1,
    // and so does a line past the last one.
    const QVector<PagePosition> starts = bookStarts();
    struct Case
    {
        const char *text;
        int page;
    } cases[] = {
        {"0/0", 0},
        {"2799/1", 0},
        {"2800/1", 1}, // page 1 begins in the middle of source line 1
        {"0/2", 1},
        {"0/3", 2},
        {"0/5", 3},
        {"3199/5", 3},
        {"3200/5", 4},
        {"6400/5", 5},
        {"6399/5", 4}, // the third page of a three-page paragraph
        {"0/6", 6},
        {"0/399", 6},
        {"0/400", -1},
        {"5/999999", -1},
        {"12", -1},
        {"", -1},
        {"abc/xyz", 0}, // non-numeric parts count 0
        {"x/1", 0},
        {"2800/1/7", 0}, // the line part "1/7" is no number
        {"-5/0", -1},
        // Numbers too large for a position are invalid, never the book's start.
        {"2200000000/0", -1},
        {"0/2147483648", -1},
        {"99999999999999999999/1", -1},
        {"2147483647/0", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkRecord::posToPage(c.text, starts, BookLastLine), c.page) << c.text;
    // No pages means no match, even for the very start of the text.
    EXPECT_EQ(MarkRecord::posToPage("0/0", {}, 0), -1);
    // A book whose first page starts after the position.
    EXPECT_EQ(MarkRecord::posToPage("0/0", {{0, 1}, {0, 4}}, 10), -1);
    // Every page's own position text resolves to that page.
    for (int i = 0; i < starts.size(); ++i)
        EXPECT_EQ(MarkRecord::posToPage(MarkRecord::positionText(starts[i]), starts, BookLastLine), i);
}

TEST(MarkRecord, PopMarkTokenTakesOneTokenAtATime)
{
    // The token and its separator are cut from the argument itself, so repeated calls walk the
    // list until rest is empty.
    QByteArray rest = "0/0|2800/1|0/57";
    EXPECT_EQ(MarkRecord::popMarkToken(rest), bytes("0/0"));
    EXPECT_EQ(rest, bytes("2800/1|0/57"));
    EXPECT_EQ(MarkRecord::popMarkToken(rest), bytes("2800/1"));
    EXPECT_EQ(MarkRecord::popMarkToken(rest), bytes("0/57"));
    EXPECT_TRUE(rest.isEmpty());
    // A leading separator yields an empty token while text remains, so an empty result does not
    // mean the end; only an empty rest does.
    rest = "|x";
    EXPECT_EQ(MarkRecord::popMarkToken(rest), QByteArray());
    EXPECT_EQ(rest, bytes("x"));
    // A trailing separator is swallowed with its token and leaves no further empty token behind.
    rest = "a|";
    EXPECT_EQ(MarkRecord::popMarkToken(rest), bytes("a"));
    EXPECT_EQ(rest, QByteArray());
}

TEST(MarkRecord, SplitAndRestorePlan)
{
    // The split is at the first "^"; a later one stays in the reading position, which then reads
    // "3200/5^9".
    const MarkRecord::Parts parts = MarkRecord::splitRecord("0/0|2800/1^3200/5^9");
    EXPECT_EQ(parts.marks, bytes("0/0|2800/1"));
    EXPECT_EQ(parts.readingPosition, bytes("3200/5^9"));
    EXPECT_TRUE(parts.hasReadingPosition);
    EXPECT_FALSE(MarkRecord::splitRecord("0/0").hasReadingPosition);
    EXPECT_EQ(MarkRecord::splitRecord("^0/340").marks, QByteArray());

    const QVector<PagePosition> starts = bookStarts();
    // Tokens that resolve to no page are skipped; the others are restored in record order.
    MarkRecord::Restore restore =
        MarkRecord::planRestore("6400/5|12|0/0|5/999999|2800/1^3200/5", starts, BookLastLine, true);
    EXPECT_EQ(restore.markedPages, (QVector<int>{5, 0, 1}));
    EXPECT_EQ(restore.pageToShow, 4);
    restore = MarkRecord::planRestore("6400/5^3200/5", starts, BookLastLine, false); // AutoLocation off or NoLocate
    EXPECT_EQ(restore.markedPages, QVector<int>{5});
    EXPECT_EQ(restore.pageToShow, 0);
    // A reading position that resolves to no page gives -1, whereas an empty one after "^" gives
    // page 0.
    EXPECT_EQ(MarkRecord::planRestore("^0/999", starts, BookLastLine, true).pageToShow, -1);
    EXPECT_EQ(MarkRecord::planRestore("0/3^", starts, BookLastLine, true).pageToShow, 0);
    EXPECT_TRUE(MarkRecord::planRestore("", starts, BookLastLine, true).markedPages.isEmpty());
}

TEST_F(StoreFixture, NewEntryIsInsertedFirstWithCrLf)
{
    const BookmarkStore store(markPath());
    // The arguments are the identity, the new record and the record loaded earlier, which is empty
    // for a book without an entry. A missing file counts as one without lines and is created.
    EXPECT_EQ(store.save("AAAA", "0/0", "").outcome, BookmarkStore::SaveOutcome::Written);
    EXPECT_EQ(markBytes(), bytes("AAAA=0/0\r\n"));
    EXPECT_EQ(store.save("BBBB", "^80/340", "").outcome, BookmarkStore::SaveOutcome::Written);
    EXPECT_EQ(markBytes(), bytes("BBBB=^80/340\r\nAAAA=0/0\r\n"));
    // Identities match without regard to case. An unknown or empty identity reads as an empty
    // record, not as an error.
    EXPECT_EQ(store.readRecord("aaaa"), bytes("0/0"));
    EXPECT_EQ(store.readRecord("BBBB"), bytes("^80/340"));
    EXPECT_EQ(store.readRecord("CCCC"), QByteArray());
    EXPECT_EQ(store.readRecord(""), QByteArray());
}

TEST_F(StoreFixture, FirstPageWithoutMarksKeepsNoEntry)
{
    // On page 1 without marks buildRecord returns an empty record, equal to the empty loaded one,
    // so save stops before it touches the disk.
    const BookmarkStore store(markPath());
    // Never written: no file appears.
    EXPECT_EQ(store.save("AAAA", MarkRecord::buildRecord(bookStarts(), QVector<bool>(7, false), 1), "").outcome,
              BookmarkStore::SaveOutcome::NothingToDo);
    EXPECT_FALSE(QFileInfo::exists(markPath()));
    // An old entry is deleted; other lines stay.
    writeMark("BBBB=0/3\r\nAAAA=^0/5\r\nCCCC=0/0\r\n");
    // An empty new record against a loaded one asks for the line to be removed.
    EXPECT_EQ(store.save("AAAA", "", "^0/5").outcome, BookmarkStore::SaveOutcome::Written);
    EXPECT_EQ(markBytes(), bytes("BBBB=0/3\r\nCCCC=0/0\r\n"));
}

TEST_F(StoreFixture, UnchangedRecordLeavesTheFileUntouched)
{
    const QByteArray original = "AAAA=0/0|2800/1\r\n";
    writeMark(original);
    // Three days back, so that even a rewrite with identical bytes would show in the modification
    // time. Without this, a write within the same second could pass unnoticed.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(markPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const BookmarkStore store(markPath());
    // Equal to the record read at open.
    EXPECT_EQ(store.save("AAAA", "0/0|2800/1", "0/0|2800/1").outcome, BookmarkStore::SaveOutcome::NothingToDo);
    // Equal to the stored line although the loaded record differed (another copy wrote it).
    EXPECT_EQ(store.save("aaaa", "0/0|2800/1", "0/0").outcome, BookmarkStore::SaveOutcome::NothingToDo);
    EXPECT_EQ(markBytes(), original);
    // Compared in whole seconds, as a file system may store times more coarsely than QDateTime
    // does.
    EXPECT_EQ(QFileInfo(markPath()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(StoreFixture, TheThousandAndFirstBookPushesOutTheLastLine)
{
    QByteArray content;
    // Fills the file to exactly 1000 lines, so inserting one more at the top makes 1001 and drops
    // the last, ID999.
    for (int i = 0; i < 1000; ++i)
        content += "ID" + QByteArray::number(i) + "=0/" + QByteArray::number(i) + "\r\n";
    writeMark(content);
    const BookmarkStore store(markPath());
    ASSERT_EQ(store.save("NEW", "^0/5", "").outcome, BookmarkStore::SaveOutcome::Written);
    const QByteArray expected = "NEW=^0/5\r\n" + content.left(content.indexOf("ID999="));
    EXPECT_EQ(markBytes(), expected);
    EXPECT_EQ(store.readRecord("ID999"), QByteArray());

    // An entry rewritten in place keeps its old line, so it still goes before newer entries.
    ASSERT_EQ(store.save("ID998", "7/7", "0/998").outcome, BookmarkStore::SaveOutcome::Written);
    // The file now holds NEW and ID0 to ID998, again 1000 lines. This insertion drops ID998
    // despite its fresh record and leaves ID997 last.
    ASSERT_EQ(store.save("NEWER", "0/0", "").outcome, BookmarkStore::SaveOutcome::Written);
    EXPECT_EQ(store.readRecord("ID998"), QByteArray());
    EXPECT_EQ(store.readRecord("ID997"), bytes("0/997"));
}

TEST_F(StoreFixture, CaseDifferentIdentityIsRewrittenInPlaceWithTheCallersSpelling)
{
    writeMark("OTHER=1/1\r\nabcdef0123=0/0\r\nABCDEF0123=9/9\r\nLAST=2/2\r\n");
    const BookmarkStore store(markPath());
    // The lowercase line comes first and wins, although a later line matches the spelling exactly.
    EXPECT_EQ(store.readRecord("ABCDEF0123"), bytes("0/0"));
    ASSERT_EQ(store.save("ABCDEF0123", "0/0|2800/1", "0/0").outcome, BookmarkStore::SaveOutcome::Written);
    // The first match takes the new line in its place; the second line for the identity is left alone.
    EXPECT_EQ(markBytes(), bytes("OTHER=1/1\r\nABCDEF0123=0/0|2800/1\r\nABCDEF0123=9/9\r\nLAST=2/2\r\n"));
}

TEST_F(StoreFixture, ForeignLinesAreKeptByteForByte)
{
    // Long enough to show up any fixed line buffer in reading or writing.
    const QByteArray longLine(200000, 'x');
    // The length is given because the data begins with a NUL byte, where a plain C string would
    // end.
    const QByteArray binary = QByteArray("\x00\x01\xff\xfe\x81\x40=\x80\x90", 9);
    QByteArray content;
    content += "garbage without equals sign\r\n";
    content += longLine + "=" + longLine + "\n"; // LF only
    content += binary + "\r";                    // CR only
    content += "\r\n";                           // an empty line
    content += "=no name\r\n";
    content += "BOOK1=0/0|5/5\r\n";
    content += "trunc=12/"; // truncated last line, no break
    writeMark(content);
    const BookmarkStore store(markPath());
    EXPECT_EQ(store.readRecord("book1"), bytes("0/0|5/5"));
    EXPECT_EQ(store.readRecord("TRUNC"), bytes("12/"));

    QList<QByteArray> lines;
    ASSERT_TRUE(store.loadMarkFile(lines));
    // The lone CR ends the binary line and the CR LF after it ends an empty one, so both count
    // among the seven.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[2], binary);

    ASSERT_EQ(store.save("BOOK1", "0/0", "0/0|5/5").outcome, BookmarkStore::SaveOutcome::Written);
    // Saving rewrites the whole file: each line's bytes stay as they were, but every break becomes
    // CR LF and the cut-off last line gains one.
    QByteArray expected;
    expected += "garbage without equals sign\r\n";
    expected += longLine + "=" + longLine + "\r\n";
    expected += binary + "\r\n";
    expected += "\r\n";
    expected += "=no name\r\n";
    expected += "BOOK1=0/0\r\n";
    expected += "trunc=12/\r\n";
    EXPECT_EQ(markBytes(), expected);
}

TEST_F(StoreFixture, UnreadableFileIsNeverOverwritten)
{
    // A folder where the file should be: it exists but cannot be read.
    ASSERT_TRUE(QDir(data()).mkdir(QStringLiteral("Mark.dat")));
    const BookmarkStore store(markPath());
    // Filled beforehand so the test can tell that a failed load empties the list.
    QList<QByteArray> lines{"stale"};
    EXPECT_FALSE(store.loadMarkFile(lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(store.readRecord("AAAA"), QByteArray());
    // readRecord gives the same empty result for an unreadable file as for a missing entry, but
    // save tells them apart: treating this as an empty file would lose every other book's line.
    const BookmarkStore::SaveResult result = store.save("AAAA", "0/0", "");
    EXPECT_EQ(result.outcome, BookmarkStore::SaveOutcome::UnreadableFile);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.message.contains(markPath())) << result.message.toStdString();
    EXPECT_TRUE(QFileInfo(markPath()).isDir());
}

TEST_F(StoreFixture, FailedWriteIsReportedNamingTheFile)
{
    // No Data folder.
    const QString missing = dir.filePath(QStringLiteral("NoData/Mark.dat"));
    // The missing file itself is no error, so the save gets as far as writing and fails there. It
    // does not create the folder.
    BookmarkStore::SaveResult result = BookmarkStore(missing).save("AAAA", "0/0", "");
    EXPECT_EQ(result.outcome, BookmarkStore::SaveOutcome::WriteFailed);
    EXPECT_TRUE(result.message.contains(missing)) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("NoData"))));

    // "Data" is a regular file: the path runs through it (ENOTDIR).
    const QString plain = TestFiles::write(dir, QStringLiteral("Plain"), "not a folder");
    result = BookmarkStore(plain + QStringLiteral("/Mark.dat")).save("AAAA", "0/0", "");
    EXPECT_EQ(result.outcome, BookmarkStore::SaveOutcome::WriteFailed);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(TestFiles::read(plain), bytes("not a folder"));

    // Without an identity there is no line to write, even when a record is given.
    EXPECT_EQ(BookmarkStore(markPath()).save("", "0/0", "").outcome, BookmarkStore::SaveOutcome::NothingToDo);
}

TEST(MarkCaptions, PadZero)
{
    // The width is a minimum: longer numbers pass whole, and an empty one becomes all zeros.
    EXPECT_EQ(MarkCaptions::padZero(QStringLiteral("7"), 3), QStringLiteral("007"));
    EXPECT_EQ(MarkCaptions::padZero(QStringLiteral("12"), 3), QStringLiteral("012"));
    EXPECT_EQ(MarkCaptions::padZero(QStringLiteral("1234"), 3), QStringLiteral("1234"));
    EXPECT_EQ(MarkCaptions::padZero(QString(), 2), QStringLiteral("00"));
    EXPECT_EQ(MarkCaptions::padZero(QStringLiteral("5"), 0), QStringLiteral("5"));
}

TEST(MarkCaptions, CutTextNeverSplitsACharacter)
{
    // 中 is D6 D0 and 文 is CE C4: their trail bytes lie in the lead-byte range too.
    const QByteArray twelve = Cp936::fromUnicode(QStringLiteral("中文中文中文中文中文中文"));
    ASSERT_EQ(twelve.size(), 24);
    // Byte 20 falls between two characters here, so ten whole characters stay. With the digit in
    // front, the limit would split the tenth character, so the cut moves back to 19 bytes: one
    // digit and nine characters.
    EXPECT_EQ(MarkCaptions::cutText(twelve, 20), twelve.left(20) + "...");
    const QByteArray digitFirst = "1" + twelve;
    EXPECT_EQ(MarkCaptions::cutText(digitFirst, 20), digitFirst.left(19) + "...");
    EXPECT_EQ(MarkCaptions::cutText("Chapter One: The Long Road Home", 20), bytes("Chapter One: The Lon..."));
    // Text of exactly the limit is returned whole; the dots appear only when something was cut,
    // and they come on top of the limit.
    EXPECT_EQ(MarkCaptions::cutText("exactly twenty bytes", 20), bytes("exactly twenty bytes"));
    EXPECT_EQ(MarkCaptions::cutText(twelve.left(20), 20), twelve.left(20));
    EXPECT_EQ(MarkCaptions::cutText("abc", 0), bytes("..."));
}

TEST(MarkCaptions, MenuCaption)
{
    EXPECT_EQ(MarkCaptions::markMenuCaption(QStringLiteral("7"), QByteArrayView("Chapter One: The Long Road Home")),
              QStringLiteral("第007 页 (Chapter One: The Lon...)"));
    // The limit of 20 counts CP936 bytes, not QString characters: "1" and nine two-byte characters
    // make 19, and a tenth would make 21.
    EXPECT_EQ(MarkCaptions::markMenuCaption(QStringLiteral("123"), QStringLiteral("1第一章风雪山神庙林教头")),
              QStringLiteral("第123 页 (1第一章风雪山神庙林...)"));
    EXPECT_EQ(MarkCaptions::markMenuCaption(QStringLiteral("1024"), QStringLiteral("第一回　甄士隐梦幻识通灵")),
              QStringLiteral("第1024 页 (第一回　甄士隐梦幻识...)"));
    // An empty first line keeps its parentheses.
    EXPECT_EQ(MarkCaptions::markMenuCaption(QStringLiteral("2"), QString()), QStringLiteral("第002 页 ()"));
}
