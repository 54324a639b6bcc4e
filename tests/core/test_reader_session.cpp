#include "TestFiles.h"
#include "platform/Cp936Codec.h"
#include "reader/ReaderSession.h"
#include "text/BookDecoder.h"
#include "text/EncodingChoiceStore.h"
#include "text/FileDigest.h"
#include "text/TextDecoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A code page 936 book of about bytes bytes: long enough that its digest takes longer than its
// decode, so the pages are laid out while the digest is being made.
QByteArray bigBook(qsizetype bytes, unsigned seed)
{
    const QByteArray start = Cp936::fromUnicode(TestFiles::novelText(200000, seed));
    QByteArray book;
    book.reserve(bytes + start.size());
    while (book.size() < bytes)
        book += start;
    return book;
}

// The pages the book gives when it is decoded and laid out on its own.
struct Expected
{
    int pages = 0;
    qint64 chars = 0;
    QByteArray firstLine, lastLine;
};

Expected expectedPages(const QString &path, BookEncoding encoding)
{
    DecodedText text;
    EXPECT_GE(loadTextFileAs(path, encoding, text), 0);
    PageModel pages;
    pages.paginate(std::move(text), PageGeometry());
    const int last = pages.pageCount() - 1;
    return {pages.pageCount(), pages.totalChars(), pages.line(0, 0).toByteArray(),
            pages.line(last, pages.lineCount(last) - 1).toByteArray()};
}

void expectPages(const ReaderSession &session, const Expected &e, const char *what)
{
    const PageModel &pages = session.pages();
    ASSERT_EQ(pages.pageCount(), e.pages) << what;
    const int last = pages.pageCount() - 1;
    EXPECT_EQ(pages.totalChars(), e.chars) << what;
    EXPECT_EQ(pages.line(0, 0).toByteArray(), e.firstLine) << what;
    EXPECT_EQ(pages.line(last, pages.lineCount(last) - 1).toByteArray(), e.lastLine) << what;
}

} // namespace

TEST(ReaderSession, PagesLaidOutWhileTheDigestIsMadeAreTheBooksPages)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString first = TestFiles::write(dir, QStringLiteral("first.txt"), bigBook(24 << 20, 1));
    const QString second = TestFiles::write(dir, QStringLiteral("second.txt"), bigBook(20 << 20, 2));
    ReaderSession session;
    int aheadPages = -1;
    QByteArray aheadFirstLine;
    QObject::connect(&session, &ReaderSession::pagesLaidOutAhead, [&](const PageModel *pages) {
        aheadPages = pages->pageCount();
        aheadFirstLine = pages->line(0, 0).toByteArray();
    });

    // A first book, then another over it.
    for (const QString &path : {first, second}) {
        aheadPages = -1;
        ASSERT_EQ(session.open(path), ReaderSession::OpenResult::Opened);
        const Expected e = expectedPages(path, BookEncoding::Auto);
        expectPages(session, e, "opened");
        EXPECT_EQ(session.digest(), fileDigest(path));
        if (aheadPages >= 0) {
            EXPECT_EQ(aheadPages, e.pages);
            EXPECT_EQ(aheadFirstLine, e.firstLine);
        }
        std::printf("pages laid out ahead of the digest: %s\n", aheadPages >= 0 ? "yes" : "no");
    }

    // A book with an encoding kept for it is decoded again in that one: what was laid out ahead
    // in the recognised encoding is dropped.
    const QString kept = TestFiles::write(dir, QStringLiteral("kept.txt"), bigBook(24 << 20, 3));
    ASSERT_TRUE(EncodingChoiceStore(EncodingChoiceStore::defaultPath())
                    .remember(fileDigest(kept).toLatin1(), BookEncoding::Big5)
                    .isEmpty());
    ASSERT_EQ(session.open(kept), ReaderSession::OpenResult::Opened);
    const Expected big5 = expectedPages(kept, BookEncoding::Big5);
    ASSERT_NE(big5.firstLine, expectedPages(kept, BookEncoding::Auto).firstLine);
    expectPages(session, big5, "kept encoding");
    EXPECT_EQ(session.encoding(), BookEncoding::Big5);
}
