#include "TestFiles.h"
#include "platform/AppPaths.h"
#include "platform/FileKey.h"
#include "reader/ReaderSession.h"
#include "text/BookDecoder.h"
#include "text/ConvertedCopies.h"
#include "text/FileDigest.h"
#include "text/TextDecoder.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray utf8Book(unsigned seed, qsizetype chars = 60000)
{
    return TestFiles::novelText(chars, seed).toUtf8();
}

QList<QByteArray> linesOf(const PageModel &pages)
{
    QList<QByteArray> lines;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (int k = 0; k < pages.lineCount(p); ++k)
            lines.append(pages.line(p, k).toByteArray());
    }
    return lines;
}

// The lines of the pages the book gives decoded and laid out on its own, in memory.
QList<QByteArray> expectedLines(const QString &path)
{
    DecodedText text;
    EXPECT_GE(loadTextFileAs(path, BookEncoding::Auto, text), 0);
    PageModel pages;
    pages.paginate(std::move(text), PageGeometry());
    return linesOf(pages);
}

QList<QByteArray> shownLines(const ReaderSession &session)
{
    return linesOf(session.pages());
}

// Whether address lies in a mapping of file (the system's list of this process's mappings).
bool mappedFrom(const void *address, const QString &file)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray target = QFile::encodeName(QFileInfo(file).canonicalFilePath());
    const auto at = quintptr(address);
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (!line.endsWith(target))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (at >= range.value(0).toULongLong(nullptr, 16) && at < range.value(1).toULongLong(nullptr, 16))
            return true;
    }
    return false;
}

ReaderSession::OpenResult openBook(ReaderSession &session, const QString &path)
{
    session.open(path);
    return session.waitForOpen();
}

ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A converted book is held as a copy in the user's cache folder, mapped: the pages point into it,
// it holds the converted text byte for byte, and the next open reads it instead of converting the
// book again. A book changed since has a copy of its own.
TEST(ConvertedCopies, AConvertedBookIsHeldInItsCopyAndOpensFromItAgain)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString folder = AppPaths::convertedCopiesFolder();
    ASSERT_EQ(folder, home.file(QStringLiteral("cache/pagelark/")));
    QString text16 = TestFiles::novelText(40000, 7);
    QByteArray utf16le("\xFF\xFE");
    utf16le.append(reinterpret_cast<const char *>(text16.utf16()), text16.size() * 2);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int code;
    };
    const Case cases[] = {{"utf8", utf8Book(1), EncodingUtf8}, {"utf16", utf16le, EncodingUtf16Le}};
    ReaderSession session;
    const QString other = TestFiles::write(dir, QStringLiteral("other.txt"), utf8Book(3, 2000));
    for (const Case &c : cases) {
        const QString path = TestFiles::write(dir, QString::fromLatin1(c.what) + QStringLiteral(".txt"), c.bytes);
        const QList<QByteArray> expected = expectedLines(path);
        const QString copy = ConvertedCopies(folder).copyFile(FileKey::of(path), "auto");
        ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened) << c.what;
        EXPECT_EQ(session.encodingCode(), c.code) << c.what;
        EXPECT_TRUE(shownLines(session) == expected) << c.what;
        ASSERT_TRUE(QFileInfo::exists(copy)) << c.what;
        DecodedText inMemory;
        ASSERT_EQ(decodeText(c.bytes, inMemory), c.code);
        EXPECT_EQ(TestFiles::read(copy).first(inMemory.textLength()), inMemory.bytes().first(inMemory.textLength()))
            << c.what;
        EXPECT_TRUE(mappedFrom(session.pages().line(0, 0).data(), copy)) << c.what;
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ExeOther | QFile::ExeGroup), 0) << c.what;

        // Again, after another book: read from the same copy, never written again.
        const ino_t inode = inodeOf(copy);
        ASSERT_EQ(openBook(session, other), ReaderSession::OpenResult::Opened);
        ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened) << c.what;
        EXPECT_EQ(inodeOf(copy), inode) << c.what;
        EXPECT_EQ(session.encodingCode(), c.code) << c.what;
        EXPECT_EQ(session.digest(), fileDigest(path)) << c.what;
        EXPECT_TRUE(shownLines(session) == expected) << c.what;
        EXPECT_TRUE(mappedFrom(session.pages().line(0, 0).data(), copy)) << c.what;
    }

    // The book changed: its copy is another, and the pages are the new text's.
    const QString path = dir.filePath(QStringLiteral("utf8.txt"));
    const QString before = ConvertedCopies(folder).copyFile(FileKey::of(path), "auto");
    TestFiles::writeFile(path, utf8Book(1) + QStringLiteral("\r\n新的一行").toUtf8());
    const QString after = ConvertedCopies(folder).copyFile(FileKey::of(path), "auto");
    ASSERT_NE(after, before);
    ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
    EXPECT_TRUE(shownLines(session) == expectedLines(path));
    EXPECT_EQ(shownLines(session).last(), QByteArray("\xd0\xc2\xb5\xc4\xd2\xbb\xd0\xd0"));
    EXPECT_TRUE(mappedFrom(session.pages().line(0, 0).data(), after));

    // Changed in place, keeping its size and time (the same key): the copy is of other bytes and
    // is made anew from the book as it is.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    QFile book(path);
    ASSERT_TRUE(book.open(QIODevice::ReadWrite));
    ASSERT_TRUE(book.setFileTime(modified, QFileDevice::FileModificationTime));
    ASSERT_EQ(openBook(session, other), ReaderSession::OpenResult::Opened);
    ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
    const QByteArray key = FileKey::of(path);
    ASSERT_TRUE(book.seek(0));
    ASSERT_EQ(book.write(QStringLiteral("改").toUtf8()), 3); // over the first character, three bytes too
    book.flush();
    ASSERT_TRUE(book.setFileTime(modified, QFileDevice::FileModificationTime));
    book.close();
    ASSERT_EQ(FileKey::of(path), key);
    ASSERT_EQ(openBook(session, other), ReaderSession::OpenResult::Opened);
    ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
    EXPECT_EQ(session.digest(), fileDigest(path));
    EXPECT_TRUE(shownLines(session) == expectedLines(path));
    EXPECT_EQ(shownLines(session).first().left(2), QByteArray("\xb8\xc4"));
}

// A copy that is damaged or cut short is not used: the book is converted again, the same text.
TEST(ConvertedCopies, ADamagedCopyIsConvertedAgain)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("b.txt"), utf8Book(4));
    const QList<QByteArray> expected = expectedLines(path);
    const ConvertedCopies copies(AppPaths::convertedCopiesFolder());
    const QString copy = copies.copyFile(FileKey::of(path), "auto");
    ReaderSession session;
    ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
    const QByteArray whole = TestFiles::read(copy);
    ASSERT_GT(whole.size(), 64);
    QByteArray wrongTable = whole;
    wrongTable[whole.size() - 66] = char(0x7f); // the last line start, far past the text
    for (const QByteArray &damaged : {whole.left(whole.size() - 1), whole.left(40), wrongTable, QByteArray()}) {
        TestFiles::writeFile(copy, damaged);
        DecodedText found;
        int code = -9;
        QString madeFrom;
        EXPECT_FALSE(copies.find(FileKey::of(path), "auto", found, code, madeFrom)) << damaged.size();
        ASSERT_TRUE(session.reopen());
        ASSERT_EQ(session.waitForOpen(), ReaderSession::OpenResult::Opened);
        EXPECT_TRUE(shownLines(session) == expected);
        EXPECT_EQ(TestFiles::read(copy), whole) << damaged.size(); // written anew
    }
}

// A cache folder that cannot be made: the book opens from memory, the same text.
TEST(ConvertedCopies, ACacheThatCannotBeWrittenLeavesTheTextInMemory)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("b.txt"), utf8Book(5));
    const QString blocker = TestFiles::write(dir, QStringLiteral("not-a-folder"), "x");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker));
    ReaderSession session;
    ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
    EXPECT_TRUE(shownLines(session) == expectedLines(path));
    EXPECT_EQ(session.encodingCode(), EncodingUtf8);
    EXPECT_EQ(session.digest(), fileDigest(path));
    EXPECT_EQ(TestFiles::read(blocker), QByteArray("x"));

    // A cache folder that takes files again takes the copy at the next open.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    const QString copy = ConvertedCopies(AppPaths::convertedCopiesFolder()).copyFile(FileKey::of(path), "auto");
    ASSERT_TRUE(session.reopen());
    ASSERT_EQ(session.waitForOpen(), ReaderSession::OpenResult::Opened);
    EXPECT_TRUE(shownLines(session) == expectedLines(path));
    EXPECT_TRUE(mappedFrom(session.pages().line(0, 0).data(), copy));
}

// The copies stay under their limit: the least recently used goes first, never the one just kept.
TEST(ConvertedCopies, TheLeastRecentlyUsedCopyGoesFirst)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("copies"));
    QList<QString> books;
    QList<DecodedText> texts;
    QStringList digests;
    for (unsigned i = 0; i < 3; ++i) {
        books.append(TestFiles::write(dir, QStringLiteral("b%1.txt").arg(i), utf8Book(10 + i, 20000)));
        DecodedText text;
        ASSERT_EQ(decodeText(TestFiles::read(books.last()), text), EncodingUtf8);
        texts.append(text);
        digests.append(fileDigest(books.last()));
    }
    // Room for two copies, not three.
    const qint64 one = texts[0].textLength() + 8 * (texts[0].lineCount() + 1) + 64;
    const ConvertedCopies copies(folder, 2 * one + one / 2);
    const auto copyOf = [&](int i) { return copies.copyFile(FileKey::of(books[i]), "auto"); };
    const auto age = [&](int i, int seconds) {
        QFile f(copyOf(i));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    };
    ASSERT_TRUE(copies.keep(FileKey::of(books[0]), "auto", EncodingUtf8, digests[0], texts[0]));
    ASSERT_TRUE(copies.keep(FileKey::of(books[1]), "auto", EncodingUtf8, digests[1], texts[1]));
    age(0, 300);
    age(1, 200);
    // The older one is read again: now the newer of the two.
    DecodedText found;
    int code = 0;
    QString madeFrom;
    ASSERT_TRUE(copies.find(FileKey::of(books[0]), "auto", found, code, madeFrom));
    EXPECT_EQ(code, EncodingUtf8);
    EXPECT_EQ(madeFrom, digests[0]);
    EXPECT_EQ(found.lines(), texts[0].lines());
    ASSERT_TRUE(copies.keep(FileKey::of(books[2]), "auto", EncodingUtf8, digests[2], texts[2]));
    EXPECT_TRUE(QFileInfo::exists(copyOf(0)));
    EXPECT_FALSE(QFileInfo::exists(copyOf(1)));
    EXPECT_TRUE(QFileInfo::exists(copyOf(2)));
    EXPECT_TRUE(mappedFrom(texts[2].line(0).data(), copyOf(2)));
    // A copy larger than the limit is not made at all: the text stays where it was.
    const ConvertedCopies tiny(folder, 100);
    DecodedText text = texts[1];
    const char *before = text.line(0).data();
    EXPECT_FALSE(tiny.keep(FileKey::of(books[1]), "auto", EncodingUtf8, digests[1], text));
    EXPECT_EQ(text.line(0).data(), before);
    EXPECT_FALSE(QFileInfo::exists(copyOf(1)));
}
