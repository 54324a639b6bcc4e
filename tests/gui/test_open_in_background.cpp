#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "library/FileListController.h"
#include "platform/Cp936Codec.h"
#include "reader/OpenStatus.h"
#include "reader/ReaderSession.h"
#include "window/TFrmPagelark.h"
#include "text/FileDigest.h"

#include <QAction>
#include <QEventLoop>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace ReaderAccess;
using ReaderFixture::bookOfPages;
using ReaderFixture::Reader;

namespace {

// A code page 936 book of about 24 MB: its open takes long enough to be watched and stopped.
QByteArray largeBook()
{
    const QByteArray start = Cp936::fromUnicode(TestFiles::novelText(200000, 7));
    QByteArray book;
    book.reserve((24 << 20) + start.size());
    while (book.size() < (24 << 20))
        book += start;
    return book;
}

} // namespace

class OpenInBackgroundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    // While a large book opens the window keeps its turns: the book read so far stays shown and
    // usable, the status bar tells the open, and Esc stops it, leaving the book as it was.
    void theWindowAnswersWhileABookOpensAndEscStopsIt()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        const QString small = r.book(QStringLiteral("small.txt"), bookOfPages(3, "small"));
        const QString large = r.book(QStringLiteral("large.txt"), largeBook());
        QVERIFY(openBook(w, small, false));
        QAction *cancel = child<QAction>(w, QStringLiteral("CancelOpen"));
        QVERIFY(!cancel->isEnabled());

        int ticks = 0;
        int pagesSeen = -1;
        bool opening = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            opening = w.session().isOpening();
            pagesSeen = w.session().pages().pageCount();
        });
        timer.start();
        fileList(w).addFiles({large});
        QVERIFY(w.session().isOpening());
        QVERIFY(cancel->isEnabled());
        QCOMPARE(w.statusBar()->currentMessage(), OpenStatus::openingText(large, -1));
        QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("正在打开 large.txt")));
        // A turn of the event loop comes while the open runs, and finds the small book in place.
        QVERIFY(QTest::qWaitFor([&] { return ticks > 0; }, 10000));
        QVERIFY(opening);
        QCOMPARE(pagesSeen, 3);

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.session().isOpening());
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("已停止打开"));
        QVERIFY(!cancel->isEnabled());
        QCOMPARE(openBookPath(w), small);
        QCOMPARE(bookId(w), fileDigest(small));
        QCOMPARE(pages(w).pageCount(), 3);
        // The stopped open never shows up later.
        QTest::qWait(50);
        QCOMPARE(openBookPath(w), small);

        // Opened to the end, the status bar's text goes with it.
        fileList(w).addFiles({large});
        QEventLoop loop;
        QObject::connect(&w.session(), &ReaderSession::openFinished, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(openBookPath(w), large);
        QCOMPARE(w.statusBar()->currentMessage(), QString());
        QVERIFY(!cancel->isEnabled());
    }

    // A close asked for while a book opens closes at once; the book read until then is the one
    // whose place is kept.
    void closingWhileABookOpensKeepsThePlaceOfTheBookShown()
    {
        Reader r;
        const QString small = r.book(QStringLiteral("small.txt"), bookOfPages(5, "small"));
        const QString large = r.book(QStringLiteral("large.txt"), largeBook());
        QVERIFY(openBook(r.window(), small, false));
        selectPageRow(r.window(), 3);
        QCOMPARE(currentPage(r.window()), 4);
        fileList(r.window()).addFiles({large});
        QVERIFY(r.window().session().isOpening());
        QVERIFY(r.window().close());
        const QByteArray marks = r.stored(QStringLiteral("Data/Mark.dat"));
        QVERIFY2(marks.startsWith(fileDigest(small).toLatin1() + '='), marks.constData());
        QVERIFY(!marks.contains(fileDigest(large).toLatin1()));
        QVERIFY(marks.contains("/120\r\n"));
    }
};

QTEST_MAIN(OpenInBackgroundTest)
#include "test_open_in_background.moc"
