/*
 * Opens generated books in the real window and checks what the reader shows and how it moves:
 * pages, list rows, status panes, scrolling, keys, refusals and painted pixels. A test writes a
 * file through its Reader, opens it with openBook and then reads the state back from the page
 * view, the page list and the labels. Page numbers have two bases that are easy to mix up:
 * currentPage and the status text count from 1, while goToPage, list rows and surfaces count from
 * 0. Results that may settle only after the event loop has run are polled with the QTRY macros; a
 * plain QCOMPARE requires the state at once.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/AvailableMemory.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "window/TFrmPagelark.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

using namespace ReaderAccess;

namespace {
using ReaderFixture::bookOfPages;

// Extends the shared fixture with the one query that only these tests need.
struct Reader : ReaderFixture::Reader
{
    int selectedRow()
    {
        // This is the row of the current index, counted from 0; it is -1 when the list has no
        // current index, as with an empty book.
        return child<QTableView>(window(), QStringLiteral("RzListViewPages"))->selectionModel()->currentIndex().row();
    }
};
} // namespace

class ReadingTest : public QObject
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

    // The percentage is rounded to the nearest whole number with ties going to the even one: 1/8
    // is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 1/200 is 0.5 and gives 0. The locale is
    // passed in so that the grouping in 1,234,567 does not depend on the machine.
    void positionTextPercentagesAndSeparators()
    {
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(positionText(1, 8, 100, en), QStringLiteral("1/8页 约100字 已读12% "));
        QCOMPARE(positionText(3, 8, 100, en), QStringLiteral("3/8页 约100字 已读38% "));
        QCOMPARE(positionText(1, 200, 100, en), QStringLiteral("1/200页 约100字 已读0% "));
        QCOMPARE(positionText(7, 7, 1234567, en), QStringLiteral("7/7页 约1,234,567字 已读100% "));
    }

    void openingABookBuildsSurfacesRowsAndPanes()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString path = r.file(QStringLiteral("twenty-five.txt"), bookOfPages(25));
        QVERIFY(openBook(r.window(), path, false));
        QCOMPARE(pages(r.window()).pageCount(), 25);
        QCOMPARE(pageListModel(r.window())->rowCount(), 25);
        QCOMPARE(pageListModel(r.window())->caption(24), QStringLiteral("25"));
        QCOMPARE(pageListModel(r.window())->row(1).firstLine, QStringLiteral("line 40"));
        // Surfaces exist only for the first ten pages and the last one, here 0 to 9 and 24; pages
        // 10 to 23 have none right after opening.
        for (int k = 0; k < 25; ++k)
            QCOMPARE(r.view()->hasSurface(k), k < 10 || k == 24);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane3"))->text(), QStringLiteral(" ANSI编码 "));
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane4"))->text(), path);
        // Page 1 here and row 0 below are the same page, counted from 1 and from 0.
        QCOMPARE(currentPage(r.window()), 1);
        QVERIFY(
            child<QLabel>(r.window(), QStringLiteral("RzStatusPane1"))->text().startsWith(QStringLiteral("1/25页 约")));
        QCOMPARE(r.selectedRow(), 0);
        QVERIFY(boxes.requests.isEmpty());
    }

    // A book is recognised by its content and not by its path: the copy has the same bytes, so
    // opening it succeeds but keeps the first path in the status pane.
    void reopeningTheSameBookOrACopyChangesNothing()
    {
        Reader r;
        const QString path = r.file(QStringLiteral("a.txt"), bookOfPages(5));
        const QString copy = r.file(QStringLiteral("copy.txt"), bookOfPages(5));
        QVERIFY(openBook(r.window(), path, false));
        // Moves away from the top so that a reload, which would start at position 0, could not
        // pass unnoticed.
        r.view()->setVerticalPosition(500);
        QVERIFY(openBook(r.window(), path, false));
        QVERIFY(openBook(r.window(), copy, false));
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane4"))->text(), path);
        QCOMPARE(r.view()->verticalPosition(), 500);
    }

    void emptyFileOpensWithNoPages()
    {
        Reader r;
        // A book with pages is opened first, so that the zero counts below prove that its rows and
        // surfaces were dropped.
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("big.txt"), bookOfPages(3)), false));
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("empty.txt"), QByteArray()), false));
        QCOMPARE(pages(r.window()).pageCount(), 0);
        QCOMPARE(pageListModel(r.window())->rowCount(), 0);
        QCOMPARE(r.view()->surfaceCount(), 0);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane3"))->text(), QStringLiteral(" ANSI编码 "));
        QCOMPARE(r.selectedRow(), -1);
    }

    void unreadableFileLeavesTheOpenBookAsItWas()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString path = r.file(QStringLiteral("book.txt"), bookOfPages(4));
        QVERIFY(openBook(r.window(), path, false));
        // The identity and the status text are taken before the failed open, to be compared after
        // it.
        const QString id = bookId(r.window());
        const QString status = child<QLabel>(r.window(), QStringLiteral("RzStatusPane1"))->text();
        const QString missing = r.home.file(QStringLiteral("gone.txt"));
        QVERIFY(!openBook(r.window(), missing, false));
        // The count is checked before requests[0] is read, since a failed check returns and the
        // index is then never used.
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("无法打开文件\r\n") + missing);
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("错误"));
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Error);
        QCOMPARE(bookId(r.window()), id);
        QCOMPARE(pageListModel(r.window())->rowCount(), 4);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane4"))->text(), path);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane1"))->text(), status);
        // A directory cannot be decoded either.
        QVERIFY(!openBook(r.window(), r.home.path() + QStringLiteral("Data"), false));
        QCOMPARE(boxes.requests.size(), 2);
    }

    void unreadableFileBeforeAnyBookIsReported()
    {
        Reader r;
        MessageBoxRecorder boxes;
        QVERIFY(!openBook(r.window(), r.home.file(QStringLiteral("missing.txt")), false));
        QCOMPARE(boxes.requests.size(), 1);
        // With no book open the id is empty, and a failed first open must leave it so.
        QVERIFY(bookId(r.window()).isEmpty());
    }

    // The second book has only 3 pages, so the old page 21 cannot stay. The page is compared
    // without polling: it has to be right when openBook returns.
    void currentPageIsEvaluatedAgainAfterAnOpen()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("long.txt"), bookOfPages(30)), false));
        // The index counts from 0, so 20 leads to page 21.
        goToPage(r.window(), 20);
        QTRY_COMPARE(currentPage(r.window()), 21);
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("short.txt"), bookOfPages(3, "other")), false));
        QCOMPARE(currentPage(r.window()), 1);
        QVERIFY(child<QLabel>(r.window(), QStringLiteral("RzStatusPane1"))->text().startsWith(QStringLiteral("1/3页")));
    }

    void pageButtonsAndTheListMoveTheView()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(8)), false));
        // On the first page there is nothing before it, so the button must leave the view where it
        // is.
        child<QToolButton>(r.window(), QStringLiteral("BtnUp"))->click();
        QCOMPARE(r.view()->verticalPosition(), 0);
        child<QToolButton>(r.window(), QStringLiteral("BtnDown"))->click();
        QTRY_COMPARE(currentPage(r.window()), 2);
        child<QToolButton>(r.window(), QStringLiteral("RzToolButton3"))->click();
        QTRY_COMPARE(currentPage(r.window()), 8);
        // The end position is remembered, because a further page down on the last page must not
        // move the view at all.
        const int bottom = r.view()->verticalPosition();
        child<QToolButton>(r.window(), QStringLiteral("BtnDown"))->click();
        QCOMPARE(r.view()->verticalPosition(), bottom);
        QVERIFY(
            child<QLabel>(r.window(), QStringLiteral("RzStatusPane1"))->text().endsWith(QStringLiteral("已读100% ")));
        child<QToolButton>(r.window(), QStringLiteral("BtnFirst"))->click();
        QTRY_COMPARE(currentPage(r.window()), 1);
        // Clicking the row of the current page does not scroll.
        r.view()->setVerticalPosition(30);
        const QRect rowRect = child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))
                                  ->visualRect(pageListModel(r.window())->index(0, 0));
        // The click goes to the viewport, because visualRect gives viewport coordinates. Position
        // 30 lies inside page 1, so a jump to the top of that page would show as a change.
        QTest::mouseClick(child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->viewport(), Qt::LeftButton,
                          Qt::NoModifier, rowRect.center());
        QCOMPARE(r.view()->verticalPosition(), 30);
    }

    // The current page is the one under the middle line of the view. Pages are h high, with 20
    // pixels above the first and 20 between two. With h = 1000, page 2 spans 1040 to 2040, so its
    // centre is at 1540 and the gap after it runs to 2060.
    void middleLineInAGapKeepsThePage()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("g.txt"), bookOfPages(10)), false));
        const int h = r.view()->pageSize().height();
        const int middle = r.view()->viewport()->height() / 2;
        // Subtracting middle turns a place in the document into the scroll position that puts this
        // place on the middle line.
        r.view()->setVerticalPosition(20 + h + 20 + h / 2 - middle);
        QTRY_COMPARE(currentPage(r.window()), 2);
        r.view()->setVerticalPosition(20 + 2 * h + 20 + 10 - middle); // in the gap after page 2
        QCOMPARE(currentPage(r.window()), 2);
    }

    void pageDownMovesOneViewLessOneLine()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("p.txt"), bookOfPages(10)), false));
        r.view()->setFocus();
        QTRY_VERIFY(r.view()->hasFocus());
        // The height of one line with its spacing. With a view of 600 and an advance of 25, Page
        // Down scrolls by 575, so one line of the old view stays visible.
        const int advance = textFont(r.window()).TextHeight + pageMsg(r.window()).LineSpacing;
        const int ch = r.view()->viewport()->height();
        QTest::keyClick(r.view(), Qt::Key_PageDown);
        QCOMPARE(r.view()->verticalPosition(), ch - advance);
        QTest::keyClick(r.view(), Qt::Key_PageUp);
        QCOMPARE(r.view()->verticalPosition(), 0);

        // With the page list focused the list moves its own selection too, which jumps there.
        child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->setFocus();
        QTRY_VERIFY(child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->hasFocus());
        QTableView *list = child<QTableView>(r.window(), QStringLiteral("RzListViewPages"));
        QTest::keyClick(list, Qt::Key_PageDown);
        // Ensures that the key really moved the list; otherwise the next check could pass with
        // page 1 and row 0.
        QVERIFY(r.selectedRow() > 0);
        QTRY_COMPARE(currentPage(r.window()), r.selectedRow() + 1);
        // A row is a page: End and Home go to the last and first page, left and right stay on the row.
        const int rows = list->model()->rowCount();
        QVERIFY(rows > 2);
        // The order matters: Left is pressed on the last row and Right on the first, so each
        // sideways key is tried where End or Home has just led.
        const struct
        {
            Qt::Key key;
            int row;
        } moves[] = {{Qt::Key_End, rows - 1}, {Qt::Key_Left, rows - 1}, {Qt::Key_Home, 0}, {Qt::Key_Right, 0}};
        for (const auto &move : moves) {
            QTest::keyClick(list, move.key);
            QCOMPARE(r.selectedRow(), move.row);
            // In a plain table the sideways keys would move to the neighbouring column; here the
            // current cell has to stay in column 0.
            QCOMPARE(list->currentIndex().column(), 0);
            QTRY_COMPARE(currentPage(r.window()), move.row + 1);
        }
    }

    void pageKeysOnAFocusedSliderTurnPagesButLeaveTheFont()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("s.txt"), bookOfPages(10)), false));
        QSlider *size = child<QSlider>(r.window(), QStringLiteral("TrackBarFontSize"));
        const int position = size->value();
        size->setFocus();
        QTRY_VERIFY(size->hasFocus());
        // A plain QSlider would take Page Down as a step of its own value. Here the key has to
        // scroll the book and leave the font size alone.
        QTest::keyClick(size, Qt::Key_PageDown);
        QVERIFY(r.view()->verticalPosition() > 0);
        QCOMPARE(size->value(), position);
        // The wheel over an unfocused slider changes nothing either.
        r.view()->setFocus();
        QTRY_VERIFY(!size->hasFocus());
        const QPoint at = size->rect().center();
        // An angle of -120 is one notch of an ordinary wheel. The event is sent straight to the
        // slider, so it gets there although the focus is elsewhere.
        QWheelEvent wheel(at, size->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(size, &wheel);
        QCOMPARE(size->value(), position);
    }

    void threePageBookRangeEndsAtItsLastPage()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("three.txt"), bookOfPages(3)), false));
        const int h = r.view()->pageSize().height();
        // The position plus the view height is the lowest visible pixel: 20 above, three pages and
        // two gaps of 20. With h = 1000 that is 3060, which leaves no gap below the last page.
        QCOMPARE(r.view()->verticalMaximum() + r.view()->viewport()->height(), 20 + 3 * (h + 20) - 20);
    }

    void rightClickBesideTheRowsShowsNoMenu()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("m.txt"), bookOfPages(2)), false));
        QTableView *list = child<QTableView>(r.window(), QStringLiteral("RzListViewPages"));
        // Two rows do not fill the list, so a point just above its lower edge lies below them; the
        // next check confirms it.
        const QPoint empty(5, list->viewport()->height() - 5);
        QVERIFY(!list->indexAt(empty).isValid());
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, empty);
        QVERIFY(!child<QMenu>(r.window(), QStringLiteral("PopupMenuPages"))->isVisible());
        const QRect rowRect = list->visualRect(pageListModel(r.window())->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, rowRect.center());
        QTRY_VERIFY(child<QMenu>(r.window(), QStringLiteral("PopupMenuPages"))->isVisible());
        // Closes the popup so that it is not still open when the window is destroyed.
        child<QMenu>(r.window(), QStringLiteral("PopupMenuPages"))->hide();
    }

    void aBookCutShortWhileOpenStillScrollsToItsLastPage()
    {
        Reader r;
        const QString path = r.file(QStringLiteral("cut.txt"), bookOfPages(60));
        QVERIFY(openBook(r.window(), path, false));
        // Ink in the text block of a drawn page: anything not white paper inside its margins.
        auto inkInText = [&r](int page) {
            const QImage shot = r.view()->viewport()->grab().toImage();
            // The rectangle is cut to the size of the shot, which keeps pixelColor in range. For a
            // page outside the view it is empty, the loops do not run and the result is 0.
            const QRect text = r.view()->surfaceRect(page).adjusted(65, 100, -65, -100) & shot.rect();
            int ink = 0;
            for (int y = text.top(); y <= text.bottom(); ++y) {
                for (int x = text.left(); x <= text.right(); ++x)
                    ink += shot.pixelColor(x, y) != QColor(Qt::white);
            }
            return ink;
        };
        // A control: the helper must find ink on a page known to hold text before its answer for
        // the last page means anything.
        QVERIFY(inkInText(0) > 0);
        QFile cut(path);
        // Empties the file on disk while the book is open; from here on the window has to manage
        // without the original bytes.
        QVERIFY(cut.resize(0));
        // The last page has not been shown yet, so its text is asked for only after the cut.
        child<QToolButton>(r.window(), QStringLiteral("RzToolButton3"))->click();
        QTRY_COMPARE(currentPage(r.window()), 60);
        QCOMPARE(pages(r.window()).pageCount(), 60);
        // The lines keep their places and read as NUL bytes: an empty page, an empty first line.
        QCOMPARE(pages(r.window()).line(59, 0).toByteArray(), QByteArray(9, '\0'));
        QCOMPARE(pageListModel(r.window())->row(59).firstLine, QString());
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("RzStatusPane1"))->text().left(6), QStringLiteral("60/60页"));
        // The page is painted from those bytes (the font shows a NUL as a box), frame and all.
        QVERIFY(inkInText(59) > 0);
        const QImage shot = r.view()->viewport()->grab().toImage();
        const QRect page = r.view()->surfaceRect(59);
        QCOMPARE(shot.pixelColor(page.left(), page.top() + 30), QColor(Qt::black));
    }

    void aBookLargerThanTheMemoryLeftIsRefusedWithAMessage()
    {
        Reader r;
        MessageBoxRecorder boxes;
        // Three bytes, a line break and 100000 letters make 100005 bytes, far more than the 1000
        // reported as available.
        const QString path = r.file(QStringLiteral("big.txt"), "\xE4\xB8\x80\r\n" + QByteArray(100000, 'a'));
        AvailableMemory::overrideForTests(1000);
        // The result is kept and checked only after the override is lifted; a failing QVERIFY
        // around the call would return with the low figure still in force.
        const bool opened = openBook(r.window(), path, false);
        AvailableMemory::overrideForTests(-1);
        QVERIFY(!opened);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("内存不足，无法打开文件\r\n") + path);
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Error);
        QCOMPARE(pages(r.window()).pageCount(), 0);
        // The same file now opens, so the refusal came from the memory figure and not from the
        // content. Its two source lines are the short one and the long one, however often the
        // latter is wrapped.
        QVERIFY(openBook(r.window(), path, false));
        QCOMPARE(pages(r.window()).sourceLineCount(), 2);
    }

    void pagesAreDrawnInTheView()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("draw.txt"), bookOfPages(2)), false));
        const QImage shot = r.view()->viewport()->grab().toImage();
        const QRect page = r.view()->surfaceRect(0);
        // The sheet's black frame at its top-left corner and the white paper inside.
        QCOMPARE(shot.pixelColor(page.left(), page.top() + 30), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(page.left() + 30, page.top() + 30), QColor(Qt::white));
        // Five pixels left of the sheet the view's background must show, which also proves that
        // the frame begins at page.left().
        QCOMPARE(shot.pixelColor(page.left() - 5, page.top() + 30), r.view()->viewColor());
    }
};

// Generates a main() of its own, so this source is built as a separate program from the window
// tests.
QTEST_MAIN(ReadingTest)
#include "test_reading.moc"
