/*
 * Overwrites files the program keeps on a disk that has no room or refuses writes, and checks that
 * the old bytes survive. keptFiles() is the table that both FullDisk tests walk: a row pairs old
 * bytes with a writer that returns an empty string on success or the error text. The first test
 * expects the writers to fail, and the second runs the same rows in an ordinary temporary folder.
 * The last test exercises AtomicFile directly, on a symbolic link, on permissions and on a path
 * that cannot exist.
 */
#include "SmallDisk.h"
#include "TestFiles.h"
#include "export/PictureWriter.h"
#include "history/HistoryList.h"
#include "platform/AtomicFile.h"
#include "records/BookmarkStore.h"
#include "settings/IniFile.h"
#include "settings/Options.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One kind of kept file: its name, the bytes of an old copy, and a write of new content that
// gives the reason of a failure (empty on success).
struct KeptFile
{
    const char *name;
    QByteArray old;
    std::function<QString(const QString &path)> writeNew;
};

// The channels wrap at 256: pixel (299, 10) gets red 43, green 10 and blue 2990 % 256 = 174.
QImage picture()
{
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return image;
}

// A history of 500 entries made from the pattern, saved to the path.
std::function<QString(const QString &)> saveHistory(HistoryList::Kind kind, const QString &pattern)
{
    // Captured by value, because the returned function runs after saveHistory() and its arguments
    // are gone.
    return [kind, pattern](const QString &path) {
        // The limit of 1000 lies above the 500 additions, so no entry is trimmed before the save.
        HistoryList history(kind, 1000);
        for (int i = 0; i < 500; ++i)
            history.add(pattern.arg(i));
        return history.save(path) ? QString() : history.errorString();
    };
}

QList<KeptFile> keptFiles()
{
    // Old copies are under 60 bytes, while the new contents are built from thousands of
    // characters, hundreds of entries or a whole picture.
    return {
        {"Mark.dat", "0123456789ABCDEF0123456789ABCDEF=1/0/0|2/0/0\r\n",
         [](const QString &path) {
             const auto r =
                 BookmarkStore(path).save("FEDCBA9876543210FEDCBA9876543210", "9/0/0|" + QByteArray(5000, '9'), {});
             return r.failed() ? r.message : QString();
         }},
        {"Files.his", "/books/old.txt\r\n", saveHistory(HistoryList::Kind::Files, QStringLiteral("/books/新书%1.txt"))},
        {"Folders.his", "/books/\r\n", saveHistory(HistoryList::Kind::Folders, QStringLiteral("/books/f%1/"))},
        {"Options.ini", "; mine\r\n[VIEWER]\r\nhisfilecount=3\r\n[Other]\r\nKeep=\xd6\xd0\r\n",
         [](const QString &path) {
             IniFile ini(path);
             Options o;
             o.BgFile = QString(3000, u'x');
             return writeOptions(ini, o) ? QString() : ini.errorString();
         }},
        {"page.png", "\x89PNG old picture",
         [](const QString &path) { return PictureWriter::save(picture(), PictureFormat::Png, path); }},
    };
}

// Hidden files are listed too, so a leftover temporary file with a dot name would show. Sorting by
// name makes two listings comparable.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each kind of kept file on a full disk and on a read-only disk: the old file stays whole, nothing
// is left beside it, and the failure names the system's reason.
TEST(FullDisk, EveryKeptFileStaysWholeAndTheReasonIsGiven)
{
    for (const bool readOnly : {false, true}) {
        for (const KeptFile &kind : keptFiles()) {
            SCOPED_TRACE(std::string(kind.name) + (readOnly ? " read-only" : " full"));
            // A fresh disk for each row, so one row's filling or read-only state cannot reach the
            // next.
            SmallDisk disk;
            if (!disk.mounted())
                GTEST_SKIP() << disk.skipReason().toStdString();
            const QString path = disk.path() + QString::fromLatin1(kind.name);
            // The old copy must go in before the disk is filled or locked.
            ASSERT_TRUE(AtomicFile::write(path, kind.old));
            ASSERT_TRUE(readOnly ? disk.makeReadOnly() : disk.fill());
            // Listed after fill(), so anything that filling leaves behind counts on both sides of
            // the comparison.
            const QStringList before = entriesOf(disk.path());

            const QString failure = kind.writeNew(path);
            EXPECT_TRUE(failure.contains(readOnly ? QStringLiteral("Read-only file system")
                                                  : QStringLiteral("No space left on device")))
                << failure.toStdString();
            EXPECT_EQ(TestFiles::read(path), kind.old);
            EXPECT_EQ(entriesOf(disk.path()), before);
        }
    }
}

// The same writes succeed where there is room, so the failures above come from the disk.
TEST(FullDisk, TheSameWritesSucceedWithRoom)
{
    for (const KeptFile &kind : keptFiles()) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(kind.name));
        ASSERT_TRUE(AtomicFile::write(path, kind.old));
        EXPECT_EQ(kind.writeNew(path), QString());
        // Proves that the writer really changed the file and did not merely report success.
        EXPECT_NE(TestFiles::read(path), kind.old);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QString::fromLatin1(kind.name)});
    }
}

TEST(AtomicFile, KeepsPermissionsAndReplacesTheTargetOfALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("link.txt"))));
    // Written through the link: the new bytes must land in kept.txt, and the link must remain a
    // link.
    ASSERT_TRUE(AtomicFile::write(dir.filePath(QStringLiteral("link.txt")), "new"));
    EXPECT_EQ(TestFiles::read(path), "new");
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.txt"))).isSymLink());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits, leaving owner read and write as set before the
    // replacement.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QString error;
    // kept.txt is a regular file, so a path below it fails whatever the user's rights are.
    const QString throughFile = path + QStringLiteral("/x");
    EXPECT_FALSE(AtomicFile::write(throughFile, "x", &error));
    EXPECT_EQ(error, QStringLiteral("Not a directory"));
}
