/*
 * Checks that a path survives the trip from the file system's bytes to a QString and back, whether
 * its name is UTF-8, code page 936 or neither. The tests make real files through NativeTree, which
 * works in bytes, turn those paths into text with NativePath::decode, and hand the text to the
 * listing, drop, history, digest and loading code. Encoding must then give back the very same
 * bytes, and the contents read show which file was reached. NativeTree records what it makes and
 * removes it when the test ends.
 */
#include "TestFiles.h"
#include "history/HistoryList.h"
#include "library/DropCollector.h"
#include "library/FolderListing.h"
#include "platform/NativePath.h"
#include "text/FileDigest.h"
#include "text/TextDecoder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "第一章.txt" and "中文" as code page 936 bytes, as a Chinese Windows archive unpacks them.
const QByteArray kGbkBook("\xb5\xda\xd2\xbb\xd5\xc2.txt");
const QByteArray kGbkFolder("\xd6\xd0\xce\xc4");

// Files are made and removed with the system's calls: Qt cannot name them.
class NativeTree
{
public:
    // The root ends in a slash, so relative names are appended to it as they are.
    NativeTree() : m_root(QFile::encodeName(m_dir.path()) + '/') {}
    ~NativeTree()
    {
        // Newest first: a folder is recorded before the files put in it, and remove() fails on a
        // folder that still has entries.
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it)
            ::remove(it->constData());
    }
    // Gives the absolute path in native bytes, the form encode() is compared with. A folder named
    // in relative must have been made before, as O_CREAT makes the file alone.
    QByteArray file(const QByteArray &relative, const QByteArray &bytes)
    {
        const QByteArray path = m_root + relative;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path.toStdString();
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        m_made.append(path);
        return path;
    }
    QByteArray folder(const QByteArray &relative)
    {
        const QByteArray path = m_root + relative;
        EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
        m_made.append(path);
        return path;
    }
    QByteArray root() const
    {
        return m_root;
    }

private:
    // Must stay declared before m_root, whose initialiser reads its path. It is destroyed after
    // the destructor's body has run, so the folder outlives the removals.
    QTemporaryDir m_dir;
    QByteArray m_root;
    QList<QByteArray> m_made;
};

} // namespace

TEST(NativePath, NamesRoundTripAndReadReadably)
{
    NativeTree tree;
    // Needed by the nested case below, which puts a book inside this folder.
    tree.folder(kGbkFolder);
    struct Case
    {
        QByteArray relative;
        QString readable; // what the program shows; empty when it keeps raw bytes
    };
    const Case cases[] = {
        {"plain.txt", QStringLiteral("plain.txt")}, {"红楼梦.txt", QStringLiteral("红楼梦.txt")},
        {kGbkBook, QStringLiteral("第一章.txt")},   {kGbkFolder + "/" + kGbkBook, QStringLiteral("中文/第一章.txt")},
        {"\xff\xfe bytes.txt", QString()}, // neither UTF-8 nor code page 936
    };
    for (const Case &c : cases) {
        // Traced in hex, since the bytes of a name may not be printable text.
        SCOPED_TRACE(c.relative.toHex().toStdString());
        const QByteArray native = tree.file(c.relative, "x\r\n");
        const QString text = NativePath::decode(native);
        EXPECT_EQ(NativePath::encode(text), native);
        EXPECT_TRUE(NativePath::isFile(text));
        // The contents "x\r\n" are three bytes; a missing file gives -1, as checked below.
        EXPECT_EQ(NativePath::fileSize(text), 3);
        EXPECT_EQ(NativePath::hasRawBytes(text), c.readable.isEmpty());
        if (!c.readable.isEmpty()) {
            EXPECT_EQ(text, NativePath::decode(tree.root()) + c.readable);
        }
    }
    EXPECT_TRUE(NativePath::isDir(NativePath::decode(tree.root() + kGbkFolder)));
    EXPECT_FALSE(NativePath::isFile(NativePath::decode(tree.root() + "none.txt")));
    EXPECT_EQ(NativePath::fileSize(NativePath::decode(tree.root() + "none.txt")), -1);
}

// When the readable spelling of a GBK name also names a UTF-8 file, each path keeps naming its own.
TEST(NativePath, AReadableSpellingNeverNamesAnotherFile)
{
    NativeTree tree;
    const QByteArray gbk = tree.file(kGbkBook, "gbk");
    const QByteArray utf8 = tree.file("第一章.txt", "utf8");
    // Both files must exist before this decode. Alone, the GBK name reads as 第一章.txt, as the test
    // above expects; here that text would encode to the UTF-8 file, so the raw bytes have to stay
    // in it.
    const QString gbkText = NativePath::decode(gbk);
    EXPECT_TRUE(NativePath::hasRawBytes(gbkText));
    EXPECT_EQ(NativePath::encode(gbkText), gbk);
    EXPECT_EQ(NativePath::encode(NativePath::decode(utf8)), utf8);

    QStringList paths, sizes;
    ASSERT_EQ(FolderListing::listFolderTxt(NativePath::decode(tree.root()), paths, sizes), 2);
    QByteArrayList opened;
    for (const QString &path : paths) {
        DecodedText text;
        ASSERT_EQ(loadTextFile(path, text), EncodingAnsi);
        opened.append(text.line(0).toByteArray());
    }
    // Sorted because the order of the listing is not what is tested; the contents tell that each
    // path opened its own file.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (QByteArrayList{"gbk", "utf8"}));
}

// A GBK-named book reads, has its digest, and comes back from the history after a restart.
TEST(NativePath, AGbkNamedBookOpensFromEverySource)
{
    NativeTree tree;
    tree.folder(kGbkFolder);
    const QByteArray native = tree.file(kGbkFolder + "/" + kGbkBook, "\xb5\xda\xd2\xbb\r\nline two\r\n");

    // The same bytes under a plain name give the reference digest, so a digest that depended on
    // the name would differ.
    const QString plainDigest =
        fileDigest(NativePath::decode(tree.file("plain.txt", "\xb5\xda\xd2\xbb\r\nline two\r\n")));
    ASSERT_EQ(plainDigest.size(), 32);

    QStringList sources;
    QStringList listed, sizes;
    ASSERT_EQ(FolderListing::listFolderTxt(NativePath::decode(tree.root() + kGbkFolder), listed, sizes), 1);
    sources << listed;
    // Every byte outside ASCII is percent-encoded and the slashes are kept, so 第 arrives in the
    // URL as %B5%DA, not as its UTF-8 bytes.
    sources << DropCollector::collect(
                   {NativePath::fromLocalUrl(QUrl::fromEncoded("file://" + native.toPercentEncoding("/")))})
                   .paths;
    char *argv[] = {const_cast<char *>("pagelark"), const_cast<char *>(native.constData())};
    sources << NativePath::arguments(2, argv);
    // A name given relative to a working folder that is itself named in GBK, as the reader takes it.
    {
        char *relative[] = {const_cast<char *>("pagelark"), const_cast<char *>(kGbkBook.constData())};
        // The working folder belongs to the whole process, so it is put back as soon as
        // currentFolder() has read it. The join below works on text alone and no longer needs it.
        const QByteArray before = QFile::encodeName(QDir::currentPath());
        ASSERT_EQ(::chdir((tree.root() + kGbkFolder).constData()), 0);
        const QString current = NativePath::currentFolder();
        ASSERT_EQ(::chdir(before.constData()), 0);
        sources << QDir(current).absoluteFilePath(NativePath::arguments(2, relative).first());
    }

    QTemporaryDir home;
    const QString hisPath = home.filePath(QStringLiteral("Files.his"));
    HistoryList history(HistoryList::Kind::Files);
    history.add(listed.first());
    ASSERT_TRUE(history.save(hisPath));
    // Written in code page 936, as every entry is: here the very bytes of the name.
    EXPECT_EQ(TestFiles::read(hisPath), native + "\r\n");
    // A fresh list stands for the restarted program: it knows nothing but what the file holds.
    HistoryList restarted(HistoryList::Kind::Files);
    ASSERT_TRUE(restarted.load(hisPath));
    sources << restarted.entries();

    // One path each from the listing, the drop, the absolute argument, the relative argument and
    // the history; the program's own name in argv must not be among them.
    ASSERT_EQ(sources.size(), 5);
    for (const QString &path : sources) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(path.endsWith(QStringLiteral("中文/第一章.txt")));
        DecodedText text;
        ASSERT_EQ(loadTextFile(path, text), EncodingAnsi);
        EXPECT_EQ(text.line(1).toByteArray(), "line two");
        EXPECT_EQ(fileDigest(path), plainDigest);
    }
}

TEST(NativePath, OnlyRegularFilesOpen)
{
    NativeTree tree;
    const QByteArray fifo = tree.root() + "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    // The FIFO is not in the tree's own list. Declared after the tree, this guard runs before the
    // tree is destroyed.
    const auto cleanup = qScopeGuard([&fifo] { ::unlink(fifo.constData()); });
    QFile file;
    // Nothing writes to the FIFO, so a plain blocking open for reading would hang here.
    EXPECT_FALSE(NativePath::openForReading(file, NativePath::decode(fifo)));
    EXPECT_FALSE(NativePath::openForReading(file, NativePath::decode(tree.root())));
    EXPECT_FALSE(NativePath::openForReading(file, QString()));
    EXPECT_TRUE(NativePath::openForReading(file, NativePath::decode(tree.file("a.txt", "abc"))));
    EXPECT_EQ(file.readAll(), "abc");
}

// The second half of a character beyond the BMP is a unit in U+DC00..U+DFFF, as are the marks of
// raw bytes: every such character must still name its file.
TEST(NativePath, NamesWithCharactersBeyondTheBmpRoundTrip)
{
    const QByteArray folder("/tmp/");
    int wrong = 0;
    // Conversion alone is checked here, with no files made. For example 📖, U+1F4D6, is held as
    // D83D DCD6: taken for the mark of a raw byte, its second unit would encode to a different
    // name.
    for (char32_t c = 0x10000; c < 0x30000; ++c) {
        const QByteArray name = folder + QString::fromUcs4(&c, 1).toUtf8() + "三国.txt";
        const QString text = NativePath::decode(name);
        if (NativePath::encode(text) != name || NativePath::hasRawBytes(text)) {
            // Reports the first four failures by code point; the rest are just counted.
            if (++wrong < 5)
                ADD_FAILURE() << "U+" << std::hex << unsigned(c);
        }
    }
    EXPECT_EQ(wrong, 0);

    // Real files, beside raw bytes next to such characters.
    NativeTree tree;
    const QByteArray names[] = {"📖三国.txt", "𠂊三国.txt", "😀三国.txt", "📖\xff\xfe.txt", "\xff📖\xfe.txt"};
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray native = tree.file(name, "abc\r\n");
        const QString text = NativePath::decode(native);
        EXPECT_EQ(NativePath::encode(text), native);
        // The byte FF cannot occur in valid UTF-8, so it picks out the last two names, which must
        // keep raw bytes.
        EXPECT_EQ(NativePath::hasRawBytes(text), name.contains('\xff'));
        QFile file;
        ASSERT_TRUE(NativePath::openForReading(file, text));
        EXPECT_EQ(file.readAll(), "abc\r\n");
    }
    QStringList listed, sizes;
    // The listing must also find the names that hold raw bytes: all five files.
    EXPECT_EQ(FolderListing::listFolderTxt(NativePath::decode(tree.root()), listed, sizes), int(std::size(names)));
}
