/*
 * Checks how sizes are worded, which files a folder listing picks up and in what order, and how
 * dropped files and folders become one list. The listing appends to two parallel lists, paths and
 * sizes, and returns how many rows it added, so the same index must describe the same file in
 * both. DropCollector returns such a pair together with the folders that yielded something. The
 * files are real ones in a temporary folder, because links, hidden names and raw byte names depend
 * on the file system.
 */
#include "TestFiles.h"
#include "library/DropCollector.h"
#include "library/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Creates a file of the given size and returns its path. Names such as sub/e.txt also need their
// parent folder to be created.
QString touch(const QTemporaryDir &dir, const QString &name, qsizetype size = 0)
{
    return TestFiles::write(dir, name, QByteArray(size, 'x'));
}

QStringList names(const QStringList &paths)
{
    // Keeps what follows the last slash, so order can be checked without the temporary folder's
    // path.
    QStringList out;
    for (const QString &path : paths)
        out.append(path.section(u'/', -1));
    return out;
}

} // namespace

TEST(SizeText, KilobytesRoundedHalfAwayFromZeroWithSeparators)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Sizes are divided by 1024 and rounded: 1535 is just under 1.5 and gives 1, 1536 is exactly
    // 1.5 and gives 2. Anything other than zero shows at least 1KB, negative sizes included. The
    // largest qint64 rounds up to 2 to the power 53, a case where adding 512 before dividing would
    // overflow.
    struct Case
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0KB"},
        {1, "1KB"},
        {1024, "1KB"},
        {1025, "1KB"},
        {1535, "1KB"},
        {1536, "2KB"},
        {1048576, "1,024KB"},
        {5000000, "4,883KB"},
        {-1, "1KB"},
        {-5000000, "1KB"},
        {Q_INT64_C(9223372036854775807), "9,007,199,254,740,992KB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderListing::sizeText(c.bytes, us), QString::fromLatin1(c.text)) << c.bytes;
    EXPECT_EQ(FolderListing::sizeText(1048576, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.024KB"));
    // The "C" locale leaves separators out of numbers; sizes keep them.
    EXPECT_EQ(FolderListing::sizeText(5000000, QLocale::c()), QStringLiteral("4,883KB"));
}

TEST(ListFolderTxt, ListsTxtFilesOfTheFolderOnly)
{
    QTemporaryDir dir;
    touch(dir, QStringLiteral("A.TXT"), 1536);
    touch(dir, QStringLiteral("b.Txt"), 10);
    // Only the last extension counts, so this one is a .bak file.
    touch(dir, QStringLiteral("c.txt.bak"));
    touch(dir, QStringLiteral("d.jpg"));
    touch(dir, QStringLiteral(".hidden.txt"));
    touch(dir, QStringLiteral("sub/e.txt"));
    // A directory stays out even when its name ends in .txt.
    QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
    // A link to a file gets a row of its own, while the next one, whose target does not exist,
    // gets none.
    QFile::link(dir.filePath(QStringLiteral("b.Txt")), dir.filePath(QStringLiteral("link.txt")));
    QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("broken.txt")));

    // Both lists start with one row to show that the listing appends and that its return value, 3,
    // leaves out what was there before.
    QStringList paths{QStringLiteral("/kept/first.txt")};
    QStringList sizes{QStringLiteral("9KB")};
    EXPECT_EQ(FolderListing::listFolderTxt(dir.path(), paths, sizes), 3);
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/kept/first.txt"), dir.filePath(QStringLiteral("A.TXT")),
                                  dir.filePath(QStringLiteral("b.Txt")), dir.filePath(QStringLiteral("link.txt"))}));
    ASSERT_EQ(sizes.size(), 4);
    EXPECT_EQ(sizes[1], QStringLiteral("2KB"));
    // Ten bytes are far below half a kilobyte but still show as 1KB.
    EXPECT_EQ(sizes[2], QStringLiteral("1KB"));

    // A trailing separator gives the same paths.
    QStringList again, againSizes;
    EXPECT_EQ(FolderListing::listFolderTxt(dir.path() + u'/', again, againSizes), 3);
    EXPECT_EQ(again, paths.mid(1));
}

TEST(ListFolderTxt, EmptyHiddenOnlyAndMissingFoldersGiveNothing)
{
    QTemporaryDir dir;
    touch(dir, QStringLiteral("hidden/.only.txt"));
    QStringList paths, sizes;
    EXPECT_EQ(FolderListing::listFolderTxt(dir.filePath(QStringLiteral("hidden")), paths, sizes), 0);
    EXPECT_EQ(FolderListing::listFolderTxt(dir.filePath(QStringLiteral("missing")), paths, sizes), 0);
    // QDir reads an empty path as the current directory, yet an empty folder name must list
    // nothing.
    EXPECT_EQ(FolderListing::listFolderTxt(QString(), paths, sizes), 0);
    // The path of a regular file is not a folder, so it gives no rows even though the file itself
    // is a .txt.
    const QString plain = touch(dir, QStringLiteral("plain.txt"));
    EXPECT_EQ(FolderListing::listFolderTxt(plain, paths, sizes), 0);
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_TRUE(sizes.isEmpty());
}

TEST(ListFolderTxt, SortsNamesWithNumbersInNumericOrder)
{
    QTemporaryDir dir;
    for (const char16_t *name : {u"第10章.txt", u"第2章.txt", u"第1章.txt", u"chapter 10.txt", u"Chapter 9.txt"})
        touch(dir, QString::fromUtf16(name));
    QStringList paths, sizes;
    ASSERT_EQ(FolderListing::listFolderTxt(dir.path(), paths, sizes), 5);
    const QStringList listed = names(paths);
    // Compared character by character, 第10章 would come before 第2章. Only pairs are checked, which
    // leaves the order between the Chinese and the Latin names open.
    EXPECT_LT(listed.indexOf(QStringLiteral("第1章.txt")), listed.indexOf(QStringLiteral("第2章.txt")));
    EXPECT_LT(listed.indexOf(QStringLiteral("第2章.txt")), listed.indexOf(QStringLiteral("第10章.txt")));
    EXPECT_LT(listed.indexOf(QStringLiteral("Chapter 9.txt")), listed.indexOf(QStringLiteral("chapter 10.txt")));
}

TEST(ListFolderTxt, NamesThatAreNotUtf8AreListedAsCodePage936)
{
    QTemporaryDir dir;
    // "中文.txt" in GBK bytes, as unpacked from a Windows archive.
    const QByteArray native = QFile::encodeName(dir.path()) + "/\xd6\xd0\xce\xc4.txt";
    // The POSIX call takes the bytes as they are; a QString name would be encoded again and would
    // not give this file name.
    const int fd = ::open(native.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Qt's own removal cannot see the name, so the test removes it.
    const auto cleanup = qScopeGuard([&native] { ::unlink(native.constData()); });
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    touch(dir, QStringLiteral("plain.txt"));
    QStringList paths, sizes;
    ASSERT_EQ(FolderListing::listFolderTxt(dir.path(), paths, sizes), 2);
    EXPECT_TRUE(names(paths).contains(QStringLiteral("中文.txt")));

    // When that spelling names a real file, the row must not point at it.
    touch(dir, QStringLiteral("中文.txt"));
    // Only the paths are cleared, so the sizes no longer match them row for row; they are not read
    // again in this test.
    paths.clear();
    ASSERT_EQ(FolderListing::listFolderTxt(dir.path(), paths, sizes), 3);
    // The file with the raw byte name still has a row, making three, but under a different path
    // than the real file.
    EXPECT_EQ(paths.count(dir.filePath(QStringLiteral("中文.txt"))), 1);
}

TEST(ListFolderTxt, TenThousandFiles)
{
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i) {
        // Each QFile closes at the end of its round, so the loop does not run out of file handles.
        QFile f(dir.filePath(QStringLiteral("第%1章.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList paths, sizes;
    ASSERT_EQ(FolderListing::listFolderTxt(dir.path(), paths, sizes), 10000);
    EXPECT_EQ(names(paths).first(), QStringLiteral("第0章.txt"));
    EXPECT_EQ(names(paths)[10], QStringLiteral("第10章.txt"));
    // By plain character order 第9章 would be last, because 章 sorts after the digits. The numeric
    // order must hold over the whole list.
    EXPECT_EQ(names(paths).last(), QStringLiteral("第9999章.txt"));
    EXPECT_EQ(sizes.last(), QStringLiteral("0KB"));
}

TEST(DropCollector, TxtFilesThenEachFolderFiles)
{
    QTemporaryDir dir;
    const QString upper = touch(dir, QStringLiteral("A.TXT"));
    const QString bak = touch(dir, QStringLiteral("a.txt.bak"));
    const QString picture = touch(dir, QStringLiteral("cover.jpg"));
    const QString inFolder1 = touch(dir, QStringLiteral("books/1.txt"), 2000);
    const QString inFolder2 = touch(dir, QStringLiteral("books/2.txt"));
    touch(dir, QStringLiteral("nested/deeper/x.txt"));
    const QString folder = dir.filePath(QStringLiteral("books"));
    const QString nested = dir.filePath(QStringLiteral("nested"));

    DropCollector::Collected got =
        DropCollector::collect({bak, folder, upper, picture, nested, dir.filePath(QStringLiteral("gone.txt"))});
    // The loose file comes first although its folder was dropped before it. The backup, the
    // picture and the missing file are left out without disturbing the rest.
    EXPECT_EQ(got.paths, (QStringList{upper, inFolder1, inFolder2}));
    // Sizes follow the order of the paths: 2000 bytes are about 1.95 kilobytes and show as 2KB.
    EXPECT_EQ(got.sizes, (QStringList{QStringLiteral("0KB"), QStringLiteral("2KB"), QStringLiteral("0KB")}));
    EXPECT_EQ(got.folders, QStringList{folder}); // the nested folder held no .txt of its own

    got = DropCollector::collect({nested, bak, picture});
    EXPECT_TRUE(got.paths.isEmpty());
    EXPECT_TRUE(got.folders.isEmpty());

    // A file dropped alone and inside its dropped folder is listed twice.
    got = DropCollector::collect({inFolder1, folder});
    EXPECT_EQ(got.paths, (QStringList{inFolder1, inFolder1, inFolder2}));
}

TEST(DropCollector, LongPathsAreTakenWhole)
{
    QTemporaryDir dir;
    // Four names of 60 characters stay within the usual limit for a single name, while the joined
    // path grows long.
    const QString deep =
        QString(60, u'd') + u'/' + QString(60, u'e') + u'/' + QString(60, u'f') + u'/' + QString(60, u'g');
    const QString file = touch(dir, deep + QStringLiteral("/long.txt"));
    // Makes sure the path really is longer than 254 bytes, so the checks below cannot pass on a
    // short one.
    ASSERT_GT(QFile::encodeName(file).size(), 254);
    DropCollector::Collected got = DropCollector::collect({file});
    EXPECT_EQ(got.paths, QStringList{file});
    // Dropping the folder takes the same long path through the folder listing instead of the
    // single file case.
    got = DropCollector::collect({dir.filePath(deep)});
    EXPECT_EQ(got.paths, QStringList{file});
    EXPECT_EQ(got.folders, QStringList{dir.filePath(deep)});
}
