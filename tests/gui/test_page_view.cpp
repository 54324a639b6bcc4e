/*
 * Tests PageView without a reader window: where pages are placed, when their surfaces are created,
 * how wheel, mouse and calls scroll it, and when a page's image is drawn again. Most tests show a
 * view, wait until it is exposed and fill it through openBook, which repeats the guarded sequence
 * of setting sizes, page count and surfaces. Expected positions are worked out from W, H and
 * Pitch, and surface rectangles are in viewport coordinates, so they shift as the view scrolls.
 * The drawing tests install a painter that counts its calls, which tells a page drawn anew from
 * one shown from its kept image.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "reader/PageView.h"

#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int W = 300;
constexpr int H = 400;
// The distance from one page's top to the next. With the gap of 20 that the slot test expects this
// is 420, so page k starts at 20 + k * 420.
constexpr int Pitch = H + PageView::kGap;

// A view of `pages` pages with the open sequence's surfaces (0..9 and the last).
void openBook(PageView &view, int pages)
{
    view.setPageSize(QSize(W, H));
    // While the guard is -1, moving the view creates no surfaces, so the loop below alone decides
    // which pages get one. It is set back to 0 last, after the range updates have resumed.
    view.setGuard(-1);
    view.suspendRangeUpdates();
    view.setPageCount(pages);
    view.setVerticalPosition(0);
    // The running top starts at 20, and each call returns the top for the next page, so it has to
    // be called for pages without a surface too: 20, 440, 860 and so on.
    int top = 20;
    for (int i = 0; i < pages; ++i)
        top = view.createPageSurface(i, i < 10 || i == pages - 1, top);
    view.resumeRangeUpdates();
    view.setGuard(0);
}

// Shows a view of three pages whose painter fills them with fill and counts its draws.
void showCountingDraws(PageView &view, int &draws, const QColor &fill)
{
    view.resize(W + 100, 300);
    // Both variables are captured by reference: the caller reads the count as it grows and can
    // change the colour for later draws, so they must live as long as the view may paint.
    view.setPagePainter([&draws, &fill](QImage &img, int) {
        ++draws;
        img.fill(fill);
    });
    view.show();
    // A failing QVERIFY returns from this helper only; the calling test carries on with a view
    // that has no pages.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    openBook(view, 3);
}

} // namespace

// Each test makes its own PageView on the stack, so scroll position, surfaces and drawn images
// never carry over.
class PageViewTest : public QObject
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

    void threePagesStackInTheirSlots()
    {
        PageView view;
        view.resize(W + 100, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 3);
        QCOMPARE(view.surfaceCount(), 3);
        QCOMPARE(view.surfaceRect(0).top(), 20);
        QCOMPARE(view.surfaceRect(1).top(), H + 40);
        QCOMPARE(view.surfaceRect(2).top(), 2 * H + 60);
        // The range ends at the bottom edge of the last page.
        QCOMPARE(view.verticalMaximum() + view.viewport()->height(), 2 * H + 60 + H);
    }

    void lazySurfacesFollowAJump()
    {
        PageView view;
        view.resize(W + 100, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 50);
        // Ten surfaces for pages 0 to 9 and one for page 49.
        QCOMPARE(view.surfaceCount(), 11);
        QVERIFY(view.hasSurface(49));
        QVERIFY(!view.hasSurface(10));
        QSignalSpy created(&view, &PageView::surfaceCreated);
        view.setVerticalPosition(15 * Pitch);
        // The jump to 6300 puts page 15 (6320 to 6720) in view. It and the two pages after it get
        // surfaces, and the signals come in the order 16, 17, 15.
        QCOMPARE(created.size(), 3);
        QCOMPARE(created.at(0).at(0).toInt(), 16);
        QCOMPARE(created.at(1).at(0).toInt(), 17);
        QCOMPARE(created.at(2).at(0).toInt(), 15);
        // Adding the scroll position turns the viewport coordinate back into a place in the whole
        // stack: page 15 has to be at 20 + 15 * 420 = 6320.
        for (int k : {15, 16, 17})
            QCOMPARE(view.surfaceRect(k).top() + view.verticalPosition(), 20 + k * Pitch);
    }

    void noSurfaceWhileGuarded()
    {
        PageView view;
        view.resize(W + 100, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 50);
        view.setGuard(-1);
        view.setVerticalPosition(20 * Pitch);
        // The position now shows pages that have no surface, yet the count stays at the 11 made by
        // openBook.
        QCOMPARE(view.surfaceCount(), 11);
        view.setGuard(0);
    }

    void leftEdgeIsCentredWithAMinimumOf20_data()
    {
        QTest::addColumn<int>("outerWidth");
        QTest::addColumn<int>("x0");
        // The expected values follow (outer width - 20 - W) / 2, but at least 20. W + 220 gives
        // 100, W + 59 gives 19 and is raised to 20, and the narrow view would come out negative.
        QTest::newRow("W+20") << W + 20 << 20;
        QTest::newRow("W+220") << W + 220 << 100;
        QTest::newRow("W+59") << W + 59 << 20;
        QTest::newRow("narrow") << W - 100 << 20;
    }
    void leftEdgeIsCentredWithAMinimumOf20()
    {
        QFETCH(int, outerWidth);
        QFETCH(int, x0);
        PageView view;
        view.setPageSize(QSize(W, H));
        view.resize(outerWidth, 500);
        QCOMPARE(view.pageLeft(), x0);
    }

    void surfaceCreatedWhileScrolledSidewaysLinesUp()
    {
        PageView view;
        // Narrower than a page, so there is something to scroll sideways.
        view.resize(W - 50, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 30);
        view.setHorizontalPosition(50);
        QCOMPARE(view.horizontalPosition(), 50);
        view.setVerticalPosition(20 * Pitch);
        QVERIFY(view.hasSurface(21));
        // Page 21 gets its surface only after the sideways scroll. It has to take the offset into
        // account, or it would stand 50 pixels to the right of page 0.
        QCOMPARE(view.surfaceRect(21).left(), view.surfaceRect(0).left());
        QCOMPARE(view.surfaceRect(21).left(), 20 - 50);
    }

    void wheelMovesTwentyPixelsAMessage()
    {
        PageView view;
        view.resize(W + 100, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 10);
        const QPoint at(50, 50);
        // A full notch and a delta of 1 both move 20 pixels: only the sign of the angle counts,
        // not its size.
        for (int delta : {-120, -1}) {
            const int before = view.verticalPosition();
            auto e = wheelMessage(at, QPoint(), QPoint(0, delta));
            QCoreApplication::sendEvent(view.viewport(), &e);
            QCOMPARE(view.verticalPosition(), before + 20);
        }
        // Two notches in one message still move up by 20, from 40 to 20.
        auto up = wheelMessage(at, QPoint(), QPoint(0, 240));
        QCoreApplication::sendEvent(view.viewport(), &up);
        QCOMPARE(view.verticalPosition(), 20);
        // When a pixel delta is present it is used exactly and the angle is ignored: 20 + 7 = 27.
        auto pixels = wheelMessage(at, QPoint(0, -7), QPoint(0, -120));
        QCoreApplication::sendEvent(view.viewport(), &pixels);
        QCOMPARE(view.verticalPosition(), 27);
        // A purely horizontal angle leaves the vertical position alone.
        auto sideways = wheelMessage(at, QPoint(), QPoint(-120, 0));
        QCoreApplication::sendEvent(view.viewport(), &sideways);
        QCOMPARE(view.verticalPosition(), 27);
    }

    void draggingAPageScrollsWithTheMouse()
    {
        PageView view;
        view.resize(W + 100, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 10);
        view.setVerticalPosition(100);
        // With the view at 100, page 0 runs from -80 to 320, so its centre is inside the viewport
        // and the press lands on the page.
        const QPoint start = view.surfaceRect(0).center();
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(view.viewport(), start - QPoint(0, 30));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 30));
        // Dragging up by 30 pulls the page along, so the position grows from 100 to 130. The right
        // button, tried next with the same movement, must not drag.
        QCOMPARE(view.verticalPosition(), 130);
        QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, start);
        QTest::mouseMove(view.viewport(), start - QPoint(0, 30));
        QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, start - QPoint(0, 30));
        QCOMPARE(view.verticalPosition(), 130);
        QVERIFY(view.hasFocus());
    }

    void scrollingIntoView()
    {
        PageView view;
        view.resize(W + 100, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPageSize(QSize(W, 100));
        view.setPageCount(10);
        for (int k = 0; k < 10; ++k)
            view.createPageSurface(k, true, 0);
        // Page 1 (120..220) is in view: nothing moves.
        view.scrollPageIntoView(1, 20, 20);
        QCOMPARE(view.verticalPosition(), 0);
        // Page 5 lies below: its bottom edge ends dy below the view's bottom edge.
        view.scrollPageIntoView(5, 20, 20);
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the + 1.
        QCOMPARE(view.surfaceRect(5).bottom() + 1, view.viewport()->height() + 20);
        // Page 0 lies above: its top edge ends dy below the view's top edge (clamped at 0).
        view.scrollPageIntoView(0, 20, 20);
        QCOMPARE(view.verticalPosition(), 0);
    }

    void tallViewShowsNoBlankPage()
    {
        PageView view;
        view.resize(W + 100, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // With a height of 80 and the gap, pages repeat every 100 pixels, so a view this tall
        // shows more pages than the three a jump created in the taller-page test. All of them need
        // surfaces.
        view.setPageSize(QSize(W, 80));
        view.setGuard(-1);
        view.setPageCount(100);
        for (int k = 0; k < 100; ++k)
            view.createPageSurface(k, k < 10 || k == 99, 0);
        view.setGuard(0);
        view.setVerticalPosition(40 * 100);
        const int top = view.verticalPosition();
        for (int k = 0; k < 100; ++k) {
            const int slot = 20 + k * 100;
            // A page counts as visible if at least one row overlaps the viewport. At position
            // 4000, page 39 spans 3920 to 4000 and just misses, while page 40 starts at 4020.
            if (slot < top + view.viewport()->height() && slot + 80 > top)
                QVERIFY2(view.hasSurface(k), qPrintable(QString::number(k)));
        }
    }

    void middleLineDecidesTheCurrentPage()
    {
        PageView view;
        view.resize(W + 100, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 10);
        const int middle = view.viewport()->height() / 2;
        // Page 0 spans 20..420.
        QCOMPARE(view.pageAcrossMiddle(), 0);
        // Middle line in the gap between pages 0 and 1 (420..440).
        view.setVerticalPosition(430 - middle);
        QCOMPARE(view.pageAcrossMiddle(), -1);
        view.setVerticalPosition(Pitch + 100);
        QCOMPARE(view.pageAcrossMiddle(), 1);
    }

    void paintsPagesWithThePainter()
    {
        PageView view;
        view.resize(W + 100, 300);
        view.setViewColor(QColor(10, 20, 30));
        view.setPagePainter([](QImage &img, int page) { img.fill(page == 0 ? Qt::red : Qt::blue); });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 3);
        const QImage shot = view.viewport()->grab().toImage();
        const int x0 = view.pageLeft();
        // Three probes: just inside page 0's top-left corner, then left of the page and above its
        // top at 20, where the view colour has to show.
        QCOMPARE(shot.pixelColor(x0 + 5, 25), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(5, 25), QColor(10, 20, 30));
        QCOMPARE(shot.pixelColor(x0 + 5, 10), QColor(10, 20, 30));
    }

    void drawnPagesAreShownAgainOnlyUntilTheyChange()
    {
        PageView view;
        int draws = 0;
        QColor fill = Qt::red;
        showCountingDraws(view, draws, fill);
        view.viewport()->repaint();
        const int afterFirst = draws;
        QVERIFY(afterFirst > 0);
        // Page 0 ends at 420, so after moving by 40 it still fills the view down to 380. No other
        // page comes into sight, and an extra draw could only be page 0 again.
        view.setVerticalPosition(40);
        view.viewport()->repaint();
        QCOMPARE(draws, afterFirst); // the same page, moved: not drawn again
        view.repaintKeepingDrawn();
        QCOMPARE(draws, afterFirst); // asked to keep them: shown again as drawn
        // The painter refers to this variable, so the new colour appears only once a page is
        // really drawn again.
        fill = Qt::blue;
        view.redrawAll();
        // repaint() paints at once, so the counter can be read on the next line without running
        // the event loop.
        view.viewport()->repaint();
        QVERIFY(draws > afterFirst);
        const QImage shot = view.viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(view.pageLeft() + 5, 100), QColor(Qt::blue));
        // A new book forgets what was drawn: kept or not, its pages are drawn.
        const int afterRedraw = draws;
        openBook(view, 2);
        view.repaintKeepingDrawn();
        QVERIFY(draws > afterRedraw);
    }

    void pagesAreDrawnAgainOnTheImagesDrawnBefore()
    {
        PageView view;
        view.resize(W + 100, 300);
        QSet<const uchar *> bits;
        int draws = 0;
        view.setPagePainter([&](QImage &img, int page) {
            ++draws;
            // Records the address of the pixels handed to the painter, through constBits() because
            // bits() could detach the image and report a different buffer.
            bits.insert(img.constBits());
            img.fill(page == 0 ? Qt::red : Qt::blue);
        });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openBook(view, 3);
        view.viewport()->repaint();
        QVERIFY(draws > 0);
        const int first = draws;
        const qsizetype images = bits.size();
        view.redrawAll();
        view.viewport()->repaint();
        // The second pass draws exactly the same visible pages once more, so the count doubles.
        QCOMPARE(draws, 2 * first);
        // A new buffer would add an address to the set, so an unchanged size means the earlier
        // images were reused.
        QCOMPARE(bits.size(), images); // drawn again on the same memory
        // Drawn over, the page shows its own content.
        const QImage shot = view.viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(view.pageLeft() + 5, 25), QColor(Qt::red));
    }
};

// Supplies main() with a QApplication, which has to exist before any PageView, being a widget, is
// created.
QTEST_MAIN(PageViewTest)
#include "test_page_view.moc"
