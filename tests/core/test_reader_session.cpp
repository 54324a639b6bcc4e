#include "TestFiles.h"
#include "platform/Cp936Codec.h"
#include "platform/FileKey.h"
#include "reader/ReaderSession.h"
#include "records/BookRecords.h"
#include "records/EncodingChoiceStore.h"
#include "text/BookDecoder.h"
#include "text/FileDigest.h"
#include "text/LeftPlace.h"
#include "text/TextDecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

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

// Opens path as the window does, its event loop running until the open is over.
ReaderSession::OpenResult openBook(ReaderSession &session, const QString &path)
{
    std::optional<ReaderSession::OpenResult> result;
    QEventLoop loop;
    const QMetaObject::Connection c =
        QObject::connect(&session, &ReaderSession::openFinished, &loop, [&](ReaderSession::OpenResult r) {
            result = r;
            loop.quit();
        });
    session.open(path);
    if (!result)
        loop.exec();
    QObject::disconnect(c);
    return *result;
}

} // namespace

TEST(ReaderSession, PagesLaidOutWhileTheDigestIsMadeAreTheBooksPages)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString first = TestFiles::write(dir, QStringLiteral("first.txt"), bigBook(24 << 20, 1));
    const QString second = TestFiles::write(dir, QStringLiteral("second.txt"), bigBook(20 << 20, 2));
    ReaderSession session;
    QByteArray aheadFirstLine;
    QObject::connect(&session, &ReaderSession::firstPagesLaidOut,
                     [&](const PageModel *pages) { aheadFirstLine = pages->line(0, 0).toByteArray(); });

    // A first book, then another over it.
    for (const QString &path : {first, second}) {
        aheadFirstLine.clear();
        ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
        const Expected e = expectedPages(path, BookEncoding::Auto);
        expectPages(session, e, "opened");
        EXPECT_EQ(session.digest(), fileDigest(path));
        if (!aheadFirstLine.isEmpty()) {
            EXPECT_EQ(aheadFirstLine, e.firstLine);
        }
        std::printf("first pages laid out ahead: %s\n", aheadFirstLine.isEmpty() ? "no" : "yes");
    }

    // A book with an encoding kept for it is decoded again in that one: what was laid out ahead
    // in the recognised encoding is dropped.
    const QString kept = TestFiles::write(dir, QStringLiteral("kept.txt"), bigBook(24 << 20, 3));
    ASSERT_TRUE(EncodingChoiceStore(EncodingChoiceStore::defaultPath())
                    .remember(fileDigest(kept).toLatin1(), BookEncoding::Big5)
                    .isEmpty());
    ASSERT_EQ(openBook(session, kept), ReaderSession::OpenResult::Opened);
    const Expected big5 = expectedPages(kept, BookEncoding::Big5);
    ASSERT_NE(big5.firstLine, expectedPages(kept, BookEncoding::Auto).firstLine);
    expectPages(session, big5, "kept encoding");
    EXPECT_EQ(session.encoding(), BookEncoding::Big5);
}

TEST(ReaderSession, ConvertedBooksOpenAsTheyDecodeOnTheirOwn)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString novel = TestFiles::novelText(200000, 4);
    QString text;
    while (text.size() < (6 << 20))
        text += novel;
    QByteArray utf16le("\xFF\xFE");
    utf16le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int code;
    };
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), EncodingUtf8},
        {"UTF-16 LE", utf16le, EncodingUtf16Le},
        // UTF-8 for longer than a converted head can be put back, then code page 936.
        {"code page 936 after a long UTF-8 head", novel.toUtf8() + Cp936::fromUnicode(novel), EncodingAnsi},
    };
    ReaderSession session;
    QList<QByteArray> firstPageAhead;
    QObject::connect(&session, &ReaderSession::firstPagesLaidOut, [&](const PageModel *pages) {
        // Each time they come (early from the first lines, and again as the book takes its place).
        firstPageAhead.clear();
        for (int k = 0; k < pages->lineCount(0); ++k)
            firstPageAhead.append(pages->line(0, k).toByteArray());
    });
    for (const Case &c : cases) {
        const QString path = TestFiles::write(dir, QString::fromLatin1(c.what) + QStringLiteral(".txt"), c.bytes);
        firstPageAhead.clear();
        ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened) << c.what;
        EXPECT_EQ(session.encodingCode(), c.code) << c.what;
        expectPages(session, expectedPages(path, BookEncoding::Auto), c.what);
        EXPECT_EQ(session.digest(), fileDigest(path)) << c.what;
        // The first page drawn ahead, when there was time for it, is the book's first page.
        if (!firstPageAhead.isEmpty()) {
            const PageModel &pages = session.pages();
            QList<QByteArray> firstPage;
            for (int k = 0; k < pages.lineCount(0); ++k)
                firstPage.append(pages.line(0, k).toByteArray());
            EXPECT_EQ(firstPageAhead, firstPage) << c.what;
        }
        std::printf("%s: first page laid out ahead: %s\n", c.what, firstPageAhead.isEmpty() ? "no" : "yes");
    }
}

TEST(ReaderSession, TheWindowsThreadRunsWhileABookOpensAndAnotherOpenOrACancelReplacesIt)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString small = TestFiles::write(dir, QStringLiteral("small.txt"), bigBook(1 << 20, 5));
    const QString large = TestFiles::write(dir, QStringLiteral("large.txt"), bigBook(24 << 20, 6));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    ReaderSession session;
    QStringList events;
    QObject::connect(&session, &ReaderSession::bookOpened,
                     [&] { events << QStringLiteral("opened ") + session.path(); });
    QObject::connect(&session, &ReaderSession::openFailed, [&](const QString &path, ReaderSession::OpenResult) {
        events << QStringLiteral("failed ") + path;
    });
    QObject::connect(&session, &ReaderSession::openFinished,
                     [&](ReaderSession::OpenResult r) { events << QStringLiteral("finished %1").arg(int(r)); });
    ASSERT_EQ(openBook(session, small), ReaderSession::OpenResult::Opened);
    const Expected smallPages = expectedPages(small, BookEncoding::Auto);

    // The open runs beside the event loop: a call queued after it starts runs before it ends, and
    // the book read meanwhile is still the open one.
    bool ranDuringOpen = false;
    int pagesDuringOpen = -1;
    QEventLoop loop;
    QObject::connect(&session, &ReaderSession::openFinished, &loop, &QEventLoop::quit);
    session.open(large);
    EXPECT_EQ(session.openingPath(), large);
    QTimer::singleShot(0, &loop, [&] {
        ranDuringOpen = session.isOpening();
        pagesDuringOpen = session.pages().pageCount();
    });
    loop.exec();
    EXPECT_TRUE(ranDuringOpen);
    EXPECT_EQ(pagesDuringOpen, smallPages.pages);
    EXPECT_EQ(session.path(), large);
    EXPECT_EQ(session.pages().pageCount(), expectedPages(large, BookEncoding::Auto).pages);

    // A second open cancels the first: only the second book is opened; a cancel leaves the open
    // book as it was, and a failure too.
    events.clear();
    session.open(small);
    session.open(missing);
    EXPECT_EQ(session.waitForOpen(), ReaderSession::OpenResult::Unreadable);
    session.open(small);
    session.cancelOpen();
    EXPECT_FALSE(session.isOpening());
    EXPECT_EQ(session.waitForOpen(), ReaderSession::OpenResult::Cancelled);
    ASSERT_EQ(openBook(session, small), ReaderSession::OpenResult::Opened);
    const QStringList expected = {
        QStringLiteral("finished %1").arg(int(ReaderSession::OpenResult::Cancelled)),
        QStringLiteral("failed ") + missing,
        QStringLiteral("finished %1").arg(int(ReaderSession::OpenResult::Unreadable)),
        QStringLiteral("finished %1").arg(int(ReaderSession::OpenResult::Cancelled)),
        QStringLiteral("opened ") + small,
        QStringLiteral("finished %1").arg(int(ReaderSession::OpenResult::Opened)),
    };
    EXPECT_EQ(events, expected);
    expectPages(session, smallPages, "after the cancels");
    EXPECT_EQ(session.digest(), fileDigest(small));
}

// A book opened before is found by its file (Data/Identity.dat) before its digest is made; the
// digest made all the same keeps the entry true. A file changed under the same size and time is
// found out by its digest and ends as the book it is now.
TEST(ReaderSession, ABookOpenedBeforeIsFoundByItsFileAndAChangedOneByItsDigest)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("known.txt"), bigBook(24 << 20, 4));
    const QString other = TestFiles::write(dir, QStringLiteral("other.txt"), bigBook(1 << 20, 5));
    const QString digest = fileDigest(path);
    const QByteArray key = FileKey::of(path);
    ASSERT_FALSE(key.isEmpty());
    const BookRecords records;
    const Expected e = expectedPages(path, BookEncoding::Auto);
    ReaderSession session;
    QStringList digestsOpened;
    // A new book may take its place before its digest is made: the digest is the book's once it is shown.
    QObject::connect(&session, &ReaderSession::bookShown, [&] { digestsOpened << session.digest(); });

    // The first open keeps the digest for the file; the next finds it and opens as the same book.
    for (int round = 0; round < 2; ++round) {
        digestsOpened.clear();
        ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
        EXPECT_EQ(session.waitForOpen(), ReaderSession::OpenResult::Opened);
        EXPECT_EQ(digestsOpened, QStringList{digest}) << round;
        EXPECT_EQ(session.digest(), digest);
        expectPages(session, e, "known");
        EXPECT_EQ(records.knownDigest(key), digest);
        ASSERT_EQ(openBook(session, other), ReaderSession::OpenResult::Opened);
        session.waitForOpen();
    }

    // An entry that is no longer true (the file rewritten keeping its size and time): the book may
    // be shown as the book it was, but ends as the one it is, and the entry is put right.
    const QString stale = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    ASSERT_EQ(records.rememberDigest(key, stale), QString());
    digestsOpened.clear();
    ASSERT_EQ(openBook(session, path), ReaderSession::OpenResult::Opened);
    EXPECT_EQ(session.waitForOpen(), ReaderSession::OpenResult::Opened);
    ASSERT_FALSE(digestsOpened.isEmpty());
    EXPECT_EQ(digestsOpened.last(), digest);
    EXPECT_TRUE(digestsOpened == QStringList{digest} || digestsOpened == (QStringList{stale, digest}))
        << digestsOpened.join(u',').toStdString();
    EXPECT_EQ(session.digest(), digest);
    expectPages(session, e, "changed");
    EXPECT_EQ(records.knownDigest(key), digest);
    std::printf("handed over before the digest: %s\n", digestsOpened.size() == 2 ? "yes" : "no");
}

namespace {
// Holds a loader after its first hand-out of a book split while shown, until released.
class HandOutGate
{
public:
    void attach(ReaderSession &session)
    {
        session.setAfterHandOutForTests([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_handOuts;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        });
    }
    void waitForHandOut()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_handOuts > 0; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_handOuts = 0;
    bool m_open = false;
};

// Runs the event loop until done says so (or a few seconds pass).
template <typename Done> void spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

// A code page 936 book takes its place from its first lines, grows as the rest is split and is whole
// (its digest made, nothing missing) at the end of its open; a stopped open leaves what was split,
// cut short.
TEST(ReaderSession, ABookTakesItsPlaceFromItsFirstLinesAndGrowsUntilWhole)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("growing.txt"), bigBook(24 << 20, 7));
    const Expected e = expectedPages(path, BookEncoding::Auto);
    for (const bool stop : {false, true}) {
        ReaderSession session;
        HandOutGate gate;
        gate.attach(session);
        int pagesWhenOpened = -1;
        int appended = 0, lastAppended = -1;
        bool wholeWhenOpened = true, wholeWhenShown = false;
        QString digestWhenOpened = QStringLiteral("none");
        QObject::connect(&session, &ReaderSession::bookOpened, [&] {
            pagesWhenOpened = session.pages().pageCount();
            wholeWhenOpened = session.isWhole();
            digestWhenOpened = session.digest();
        });
        QObject::connect(&session, &ReaderSession::pagesAppended, [&](int from, int to) {
            EXPECT_EQ(from, lastAppended < 0 ? pagesWhenOpened : lastAppended);
            EXPECT_GT(to, from);
            lastAppended = to;
            ++appended;
        });
        QObject::connect(&session, &ReaderSession::bookShown, [&] { wholeWhenShown = session.isWhole(); });
        std::optional<ReaderSession::OpenResult> result;
        QObject::connect(&session, &ReaderSession::openFinished, [&](ReaderSession::OpenResult r) { result = r; });
        session.open(path);
        gate.waitForHandOut();
        // The loader is held after its first lines: the book is in place with them alone.
        spinUntil([&] { return pagesWhenOpened >= 0; });
        ASSERT_GT(pagesWhenOpened, 0) << stop;
        EXPECT_LT(pagesWhenOpened, e.pages / 10) << stop;
        EXPECT_FALSE(wholeWhenOpened);
        // A new book's digest is not made yet; the second time its file is known (Data/Identity.dat).
        EXPECT_EQ(digestWhenOpened, stop ? fileDigest(path) : QString());
        EXPECT_TRUE(session.isOpening());
        EXPECT_EQ(session.pages().line(0, 0).toByteArray(), e.firstLine);
        if (stop) {
            session.cancelOpen();
            gate.release();
            session.waitForOpen();
            EXPECT_EQ(result, ReaderSession::OpenResult::Cancelled);
            EXPECT_FALSE(session.isWhole());
            EXPECT_GE(session.pages().pageCount(), pagesWhenOpened);
            EXPECT_LT(session.pages().pageCount(), e.pages);
            EXPECT_EQ(session.pages().line(0, 0).toByteArray(), e.firstLine);
            continue;
        }
        gate.release();
        spinUntil([&] { return result.has_value(); });
        EXPECT_EQ(result, ReaderSession::OpenResult::Opened);
        EXPECT_GE(appended, 1);
        EXPECT_EQ(lastAppended, e.pages);
        EXPECT_TRUE(wholeWhenShown);
        EXPECT_TRUE(session.isWhole());
        EXPECT_EQ(session.digest(), fileDigest(path));
        expectPages(session, e, "grown");
        // Every page is what the book laid out on its own gives.
        PageModel whole;
        DecodedText text;
        ASSERT_GE(loadTextFileAs(path, BookEncoding::Auto, text), 0);
        whole.paginate(std::move(text), PageGeometry());
        for (int page : {0, pagesWhenOpened - 1, pagesWhenOpened, e.pages / 2, e.pages - 1})
            EXPECT_EQ(session.pages().lines(page), whole.lines(page)) << page;
    }
}

// A book whose file is known is not shown before the page last read in it is laid out: no page 1
// first, and the page asked for is that page.
TEST(ReaderSession, AKnownBookWaitsForItsPageLastReadBeforeTakingItsPlace)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("known.txt"), bigBook(24 << 20, 8));
    const Expected e = expectedPages(path, BookEncoding::Auto);
    const BookRecords records;
    ASSERT_EQ(records.rememberDigest(FileKey::of(path), fileDigest(path)), QString());
    PageModel whole;
    DecodedText text;
    ASSERT_GE(loadTextFileAs(path, BookEncoding::Auto, text), 0);
    whole.paginate(std::move(text), PageGeometry());
    const int stored = e.pages * 9 / 10;

    ReaderSession session;
    HandOutGate gate;
    gate.attach(session);
    session.setPlaceToShow([&](const QString &digest, bool) -> std::optional<LinePosition> {
        EXPECT_EQ(digest, fileDigest(path));
        return whole.pageStart(stored);
    });
    QList<int> requested;
    int pagesWhenOpened = -1;
    QObject::connect(&session, &ReaderSession::bookOpened, [&] {
        pagesWhenOpened = session.pages().pageCount();
        session.requestPage(session.pages().pageAt(whole.pageStart(stored)));
    });
    QObject::connect(&session, &ReaderSession::pageRequested, [&](int page) { requested << page; });
    std::optional<ReaderSession::OpenResult> result;
    QObject::connect(&session, &ReaderSession::openFinished, [&](ReaderSession::OpenResult r) { result = r; });
    session.open(path);
    gate.waitForHandOut();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(pagesWhenOpened, -1) << "taken before its page was laid out";
    gate.release();
    spinUntil([&] { return result.has_value(); });
    EXPECT_EQ(result, ReaderSession::OpenResult::Opened);
    EXPECT_GT(pagesWhenOpened, stored);
    EXPECT_EQ(requested, QList<int>{stored});
    EXPECT_EQ(session.digest(), fileDigest(path));
    expectPages(session, e, "known, grown");
}

// A book whose file is known shows the page it was left at from its first lines: laid out from its
// place in the file, among as many pages as the book has, the pages before it filled in as the split
// reaches them. A place kept wrong about its page is found out; the book ends at its page all the same.
TEST(ReaderSession, AKnownBookShowsThePageItWasLeftAtBeforeTheSplitReachesIt)
{
    TestFiles::TempAppHome home(false);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("left.txt"), bigBook(24 << 20, 9));
    const QString digest = fileDigest(path);
    const QByteArray key = FileKey::of(path);
    const Expected e = expectedPages(path, BookEncoding::Auto);
    PageModel whole;
    DecodedText text;
    ASSERT_GE(loadTextFileAs(path, BookEncoding::Auto, text), 0);
    whole.paginate(std::move(text), PageGeometry());
    const int stored = e.pages * 9 / 10;
    const LinePosition storedStart = whole.pageStart(stored);
    const BookRecords records;
    ASSERT_EQ(records.rememberDigest(key, digest), QString());

    for (const bool right : {true, false}) {
        LeftPlace place{stored, storedStart, whole.text().lineStart(storedStart.SourceLine), e.pages,
                        PageGeometry().wrap};
        if (!right)
            place.page = stored + 1;
        ASSERT_EQ(records.rememberPlace(key, digest, place), QString());
        ReaderSession session;
        HandOutGate gate;
        gate.attach(session);
        session.setPlaceToShow([&](const QString &, bool) -> std::optional<LinePosition> { return storedStart; });
        int pagesWhenOpened = -1;
        QList<QByteArray> linesWhenOpened;
        QList<int> requested;
        int filledTo = -1, appended = 0, rewrapped = 0;
        std::optional<bool> locate;
        // The page to show is asked for where the bookmarks would ask for it.
        QObject::connect(&session, &ReaderSession::bookOpened, [&] {
            pagesWhenOpened = session.pages().pageCount();
            const int page = session.pages().pageAt(storedStart);
            linesWhenOpened = session.pages().lines(page);
            session.requestPage(page);
        });
        QObject::connect(&session, &ReaderSession::pageRequested, [&](int page) { requested << page; });
        int pageDrawnAhead = -1;
        QObject::connect(&session, &ReaderSession::firstPagesLaidOut,
                         [&](const PageModel *, int page) { pageDrawnAhead = page; });
        QObject::connect(&session, &ReaderSession::pagesFilled, [&](int from, int to) {
            if (filledTo >= 0) {
                EXPECT_EQ(from, filledTo);
            }
            EXPECT_GT(to, from);
            filledTo = to;
        });
        QObject::connect(&session, &ReaderSession::pagesAppended, [&] { ++appended; });
        QObject::connect(&session, &ReaderSession::pagesRewrapped, [&] { ++rewrapped; });
        QObject::connect(&session, &ReaderSession::bookWhole, [&](bool l) {
            locate = l;
            if (l)
                session.requestPage(session.pages().pageAt(storedStart));
        });
        std::optional<ReaderSession::OpenResult> result;
        QObject::connect(&session, &ReaderSession::openFinished, [&](ReaderSession::OpenResult r) { result = r; });
        session.open(path);
        gate.waitForHandOut();
        // Held after its first lines, the book is in place at its page among all its pages.
        spinUntil([&] { return !requested.isEmpty(); });
        EXPECT_EQ(pagesWhenOpened, e.pages) << right;
        EXPECT_EQ(requested, QList<int>{right ? stored : stored + 1});
        EXPECT_EQ(pageDrawnAhead, requested.first()) << "the page drawn ahead is the page shown";
        EXPECT_EQ(linesWhenOpened, whole.lines(stored));
        EXPECT_FALSE(session.isWhole());
        EXPECT_EQ(session.pages().lineCount(stored - 1), 0);
        gate.release();
        spinUntil([&] { return result.has_value(); });
        EXPECT_EQ(result, ReaderSession::OpenResult::Opened);
        EXPECT_TRUE(session.isWhole());
        expectPages(session, e, right ? "left at, right" : "left at, wrong");
        EXPECT_EQ(appended, 0);
        if (right) {
            EXPECT_EQ(filledTo, e.pages);
            EXPECT_EQ(rewrapped, 0);
            EXPECT_EQ(locate, false);
            EXPECT_EQ(requested, QList<int>{stored});
        } else {
            EXPECT_EQ(rewrapped, 1);
            EXPECT_EQ(locate, true);
            EXPECT_EQ(requested.last(), stored);
        }
        for (int page : {0, stored - 1, stored, stored + 1, e.pages - 1})
            EXPECT_EQ(session.pages().lines(page), whole.lines(page)) << page;
    }
}
