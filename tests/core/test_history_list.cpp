/*
 * Pins down how HistoryList keeps its entries, newest first, and how it stores them as lines in
 * code page 936. The in-memory tests cover duplicates, the limit and the folder separator. The
 * file tests write fixed bytes, load them, and often add an entry and save again, comparing the
 * bytes on disk exactly. Loading takes a file as it stands, while adding is what removes
 * duplicates and applies the limit, and several expected lists depend on that difference.
 */
#include "TestFiles.h"
#include "history/HistoryList.h"
#include "platform/Cp936Codec.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads each item up to its terminating zero, so an entry holding U+0000 cannot be written this
// way.
QStringList list(std::initializer_list<const char16_t *> items)
{
    QStringList out;
    for (const char16_t *item : items)
        out.append(QString::fromUtf16(item));
    return out;
}

// Byte fixtures with NUL bytes inside.
template <size_t N> QByteArray raw(const char (&text)[N])
{
    // The length comes from the array type, less the literal's own terminator. Building from a
    // plain pointer would stop at the first NUL.
    return QByteArray(text, N - 1);
}

} // namespace

TEST(HistoryList, AddMovesAnEqualEntryToTheTop)
{
    HistoryList files(HistoryList::Kind::Files);
    files.add(QStringLiteral("/books/A.txt"));
    files.add(QStringLiteral("/books/B.txt"));
    files.add(QStringLiteral("/books/A.txt"));
    EXPECT_EQ(files.entries(), list({u"/books/A.txt", u"/books/B.txt"}));

    // Letter case ignored, the newer spelling kept on top; file paths get no separator.
    HistoryList other(HistoryList::Kind::Files);
    // The third addition equals this entry but for case, so it replaces it and moves to the top,
    // leaving two entries instead of three.
    other.add(QStringLiteral("/BOOKS/a.TXT"));
    other.add(QStringLiteral("/x/y.txt"));
    other.add(QStringLiteral("/books/A.txt"));
    EXPECT_EQ(other.entries(), list({u"/books/A.txt", u"/x/y.txt"}));

    // Case folding reaches beyond ASCII.
    other.add(QStringLiteral("/Ärger/ÖL.txt"));
    other.add(QStringLiteral("/ärger/öl.txt"));
    EXPECT_EQ(other.entries(), list({u"/ärger/öl.txt", u"/books/A.txt", u"/x/y.txt"}));
}

TEST(HistoryList, LimitDropsTheOldest)
{
    HistoryList files(HistoryList::Kind::Files, 5);
    for (int i = 1; i <= 6; ++i)
        files.add(QStringLiteral("/b/%1.txt").arg(i));
    EXPECT_EQ(files.entries(), list({u"/b/6.txt", u"/b/5.txt", u"/b/4.txt", u"/b/3.txt", u"/b/2.txt"}));

    files.setLimit(2); // applied by trim, as when the options dialog lowers it
    // Lowering the limit alone drops nothing; the five entries stay until trim().
    EXPECT_EQ(files.size(), 5);
    files.trim();
    EXPECT_EQ(files.entries(), list({u"/b/6.txt", u"/b/5.txt"}));

    // A negative limit is held at 0, and with 0 even the entry just added is dropped.
    files.setLimit(-3);
    EXPECT_EQ(files.limit(), 0);
    files.add(QStringLiteral("/b/7.txt"));
    EXPECT_TRUE(files.entries().isEmpty());
}

TEST(HistoryList, LoadAppliesNoLimitUntilTheNextAddition)
{
    QTemporaryDir dir;
    QByteArray content;
    for (int i = 0; i < 12; ++i)
        content += "/b/" + QByteArray::number(i) + ".txt\r\n";
    content += "/b/0.txt\r\n"; // duplicates stay on load
    const QString path = TestFiles::write(dir, QStringLiteral("Files.his"), content);
    HistoryList files(HistoryList::Kind::Files, 10);
    ASSERT_TRUE(files.load(path));
    // Twelve distinct lines and the repeated one, although the limit is 10.
    EXPECT_EQ(files.size(), 13);
    files.add(QStringLiteral("/new.txt"));
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.at(0), QStringLiteral("/new.txt"));
    // The addition makes 14 entries and the last four go: the new one is at 0, /b/0.txt at 1, and
    // so /b/8.txt at 9.
    EXPECT_EQ(files.at(9), QStringLiteral("/b/8.txt"));
}

TEST(HistoryList, BlankLinesVanishSurroundingSpacesStay)
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("Folders.his"),
                                          raw(" \r\n\t\r\n  /a b/  \r\n\r\n\x01\x1f\n/c/\r/d/\n\r/e/\x00/lost/\r\n"));
    HistoryList folders(HistoryList::Kind::Folders);
    ASSERT_TRUE(folders.load(path));
    // CR, LF and CR LF each end a line, and a line of only control characters counts as blank. The
    // text after the NUL does not appear, while the spaces around "/a b/" do.
    EXPECT_EQ(folders.entries(), list({u"  /a b/  ", u"/c/", u"/d/", u"/e/"}));
}

TEST(HistoryList, FoldersAreStoredWithATrailingSeparator)
{
    HistoryList folders(HistoryList::Kind::Folders);
    folders.add(QStringLiteral("/books/x"));
    // An empty path is ignored; it must not turn into a lone separator.
    folders.add(QString());
    EXPECT_EQ(folders.entries(), list({u"/books/x/"}));
    folders.add(QStringLiteral("/other"));
    // Matches "/books/x/", which got its separator when added, so the entry moves up in the new
    // spelling instead of appearing twice.
    folders.add(QStringLiteral("/BOOKS/x/"));
    EXPECT_EQ(folders.entries(), list({u"/BOOKS/x/", u"/other/"}));
}

TEST(HistoryList, SaveWritesCodePage936WithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Files.his"));
    HistoryList files(HistoryList::Kind::Files);
    files.add(QStringLiteral("/书库/红楼梦.txt"));
    files.add(QStringLiteral("/b/a.txt"));
    ASSERT_TRUE(files.save(path));
    // The newest entry is the first line, so loading in file order restores the same list.
    EXPECT_EQ(TestFiles::read(path), "/b/a.txt\r\n" + Cp936::fromUnicode(QStringLiteral("/书库/红楼梦.txt")) + "\r\n");

    HistoryList again(HistoryList::Kind::Files);
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.entries(), files.entries());

    // Saving an empty list leaves a file of no bytes rather than removing it.
    files.clear();
    ASSERT_TRUE(files.save(path));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(HistoryList, BinaryBytesAndLongLinesSurviveARoundTrip)
{
    QTemporaryDir dir;
    const QByteArray longLine = "/" + QByteArray(100000, 'n') + ".txt";
    const QByteArray binary = raw("/bad\x80\xff\xfe\x81\x7f/\x81.txt");
    const QString path = TestFiles::write(dir, QStringLiteral("Files.his"), longLine + "\r\n" + binary + "\n");
    HistoryList files(HistoryList::Kind::Files);
    ASSERT_TRUE(files.load(path));
    ASSERT_EQ(files.size(), 2);
    // One character for each byte of the long line, 100005 in all, so nothing was cut on loading.
    EXPECT_EQ(files.at(0).size(), longLine.size());
    files.add(QStringLiteral("/new.txt"));
    ASSERT_TRUE(files.save(path));
    // Bytes that are no valid code page 936 text come back unchanged; just the line end differs, a
    // lone LF being saved as CR LF.
    EXPECT_EQ(TestFiles::read(path), "/new.txt\r\n" + longLine + "\r\n" + binary + "\r\n");
}

TEST(HistoryList, PathsCodePage936CannotHoldAreLeftOutNotCorrupted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Files.his"));
    HistoryList files(HistoryList::Kind::Files);
    files.add(QStringLiteral("/books/a.txt"));
    files.add(QStringLiteral("/책/한국어.txt"));
    // A line break in a name would split the entry in two on the next start.
    files.add(QStringLiteral("/books/two\nlines.txt"));
    files.add(QStringLiteral("/books/carriage\rreturn.txt"));
    files.add(QStringLiteral("/books/why?.txt")); // a real "?" is fine
    ASSERT_TRUE(files.save(path));
    EXPECT_EQ(TestFiles::read(path), QByteArray("/books/why?.txt\r\n/books/a.txt\r\n"));
    // Skipped paths are listed in the order of the history, newest first.
    EXPECT_EQ(files.skippedOnSave(),
              list({u"/books/carriage\rreturn.txt", u"/books/two\nlines.txt", u"/책/한국어.txt"}));
    EXPECT_EQ(files.size(), 5); // still offered for this session
}

TEST(HistoryList, FailuresAreReported)
{
    QTemporaryDir dir;
    HistoryList files(HistoryList::Kind::Files);
    // A missing file is an empty history.
    EXPECT_TRUE(files.load(dir.filePath(QStringLiteral("none.his"))));
    EXPECT_TRUE(files.entries().isEmpty());
    // A folder where the file should be cannot be read.
    files.add(QStringLiteral("/a.txt"));
    // The entry added just before shows that a failed load also empties the list instead of
    // keeping the old entries.
    EXPECT_FALSE(files.load(dir.path()));
    EXPECT_TRUE(files.entries().isEmpty());
    // A path through a regular file cannot be written, and the file stays whole.
    const QString plain = TestFiles::write(dir, QStringLiteral("plain"), "keep");
    files.add(QStringLiteral("/a.txt"));
    EXPECT_FALSE(files.save(plain + QStringLiteral("/Files.his")));
    EXPECT_FALSE(files.errorString().isEmpty());
    // The regular file that stood in the way keeps its content.
    EXPECT_EQ(TestFiles::read(plain), QByteArray("keep"));
}
