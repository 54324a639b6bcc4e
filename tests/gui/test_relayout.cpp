/*
 * Checks that a change of font size or line spacing resizes the pages without losing the reader's
 * place. The rounding helper is tested by itself with a table. The other tests mostly open a
 * generated book, put a chosen page at a known offset, move a slider, and compare sizes, offsets
 * and the set of existing page surfaces before and after. The fixture counts the relayouts, which
 * shows that one slider change costs one pass.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "reader/PageRelayout.h"

#include <QSlider>
#include <cmath>

using namespace ReaderAccess;

using ReaderFixture::bookOfPages;
using ReaderFixture::Reader;

namespace {
// The view so that page index's top edge lies `top` pixels below the view's top edge.
void placePage(Reader &r, int index, int top)
{
    // Going to the page first makes sure that it has a surface to measure. The second step then
    // corrects the position by the difference: at position 5000 with the page's top at 20 and -100
    // wanted, the new position is 5120.
    goToPage(r.window(), index);
    r.view()->setVerticalPosition(r.view()->verticalPosition() + r.view()->surfaceRect(index).top() - top);
}

// Halves to even, computed the floating-point way: the helper uses integers.
int expectedScaled(int value, int newSize, int oldSize)
{
    // nearbyint follows the current rounding mode, which by default rounds halves to the even
    // neighbour. The product is formed in double, so it cannot overflow an int.
    return int(std::nearbyint(double(value) * newSize / oldSize));
}

// One flag per page, so two calls can be compared to see whether a relayout made or dropped
// surfaces.
QVector<bool> surfaces(Reader &r)
{
    QVector<bool> s;
    for (int k = 0; k < pages(r.window()).pageCount(); ++k)
        s.append(r.view()->hasSurface(k));
    return s;
}
} // namespace

class RelayoutTest : public QObject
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

    void scaleRoundsHalvesToEven_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("expected");
        // Halves go to the even side with either sign: 2.5 gives 2 and 3.5 gives 4, where rounding
        // halves up would give 3 for the first.
        QTest::newRow("2.5") << 5 << 1 << 2 << 2;
        QTest::newRow("3.5") << 7 << 1 << 2 << 4;
        QTest::newRow("-2.5") << -5 << 1 << 2 << -2;
        QTest::newRow("-3.5") << -7 << 1 << 2 << -4;
        QTest::newRow("1.5") << 3 << 1 << 2 << 2;
        QTest::newRow("below half") << 10 << 1 << 3 << 3;
        QTest::newRow("above half") << -20 << 1 << 3 << -7;
        QTest::newRow("exact") << -511 << 2046 << 1023 << -1022;
        // The product is about -51 billion, far outside 32 bits, so an int multiplication inside
        // the helper would show here.
        QTest::newRow("large") << -30000000 << 1703 << 1023 << -49941349;
        // With an old size of 0 there is no ratio to apply, and the value comes back unchanged
        // instead of being divided by zero.
        QTest::newRow("no old size") << 17 << 5 << 0 << 17;
    }
    void scaleRoundsHalvesToEven()
    {
        QFETCH(int, value);
        QFETCH(int, newSize);
        QFETCH(int, oldSize);
        QFETCH(int, expected);
        QCOMPARE(PageRelayout::scaleHalfEven(value, newSize, oldSize), expected);
    }

    void withNoBookOnlyTheSheetIsRebuilt()
    {
        Reader r;
        pageMsg(r.window()).UseBg = true;
        pageMsg(r.window()).BgBitmap = QImage(8, 8, QImage::Format_RGB32);
        pageMsg(r.window()).BgBitmap.fill(Qt::red);
        // The sheet is emptied first, so its size and colour below can come only from the
        // relayout.
        pageMsg(r.window()).PageBitmap = QImage();
        const QSize viewPage = r.view()->pageSize();
        // Set directly in the page settings, not by the slider, so the relayout has to be asked
        // for by hand and counts as one.
        pageMsg(r.window()).LineSpacing = 10;
        relayout(r.window());
        QCOMPARE(r.relayouts, 1);
        QCOMPARE(pageMsg(r.window()).PageBitmap.size(), PageResources::sheetSize(textFont(r.window()), 10));
        // A red pixel shows that the new sheet was painted with the background picture and not
        // merely allocated.
        QCOMPARE(pageMsg(r.window()).PageBitmap.pixelColor(4, 4), QColor(Qt::red));
        QCOMPARE(pages(r.window()).pageCount(), 0);
        QCOMPARE(r.view()->pageCount(), 0);
        QCOMPARE(r.view()->pageSize(), viewPage);
        QCOMPARE(r.view()->verticalPosition(), 0);
    }

    // Reading the middle of page 30 (and a reader past the old end of the book, page 50 of 60,
    // whom a range clamped to the old sizes would send to an earlier page): after a larger font
    // the same page keeps its scaled offsets from the view's corner and stays the current page.
    void pageBeingReadKeepsItsProportionalSpot_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("sizePosition");
        // The page is an index from 0, so 29 is page 30. In these rows the slider position is the
        // point size less 8: position 8 is 16 pt.
        QTest::newRow("middle of page 30, 11 -> 16 pt") << 29 << -511 << 8;
        QTest::newRow("page 50 of 60, 11 -> 24 pt") << 49 << -300 << 16;
        QTest::newRow("page 50 of 60, 11 -> 8 pt") << 49 << -300 << 0;
        QTest::newRow("page 60 of 60, 11 -> 24 pt") << 59 << -40 << 16;
    }
    void pageBeingReadKeepsItsProportionalSpot()
    {
        QFETCH(int, page);
        QFETCH(int, top);
        QFETCH(int, sizePosition);
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("sixty.txt"), bookOfPages(60)), false));
        placePage(r, page, top);
        const QRect old = r.view()->surfaceRect(page);
        // These two checks make sure that the starting point is the intended one before anything
        // is concluded from the result.
        QCOMPARE(old.top(), top);
        QCOMPARE(currentPage(r.window()), page + 1);
        const int oldH = pages(r.window()).height(0);

        child<QSlider>(r.window(), QStringLiteral("TrackBarFontSize"))->setValue(sizePosition);
        QCOMPARE(r.relayouts, 1);
        const int newW = pages(r.window()).width(0);
        const int newH = pages(r.window()).height(0);
        // If the height had not changed, the scaled offset would equal the old one and the test
        // would prove nothing.
        QVERIFY(newH != oldH);
        const QRect now = r.view()->surfaceRect(page);
        QCOMPARE(now.size(), QSize(newW, newH));
        // The offset grows with the page: a top of -511 on a page 1023 high would become -1022 on
        // one 2046 high.
        QCOMPARE(now.top(), expectedScaled(old.top(), newH, oldH));
        QCOMPARE(currentPage(r.window()), page + 1);
        QCOMPARE(r.view()->pageAcrossMiddle(), page);
    }

    void spacingSixToTenMakesEveryPage156Taller()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("forty.txt"), bookOfPages(40)), false));
        QCOMPARE(pageMsg(r.window()).LineSpacing, 6);
        placePage(r, 20, -100);
        const QVector<bool> before = surfaces(r);
        const int w = pages(r.window()).width(0);
        const int h = pages(r.window()).height(0);
        child<QSlider>(r.window(), QStringLiteral("TrackBarHJJ"))->setValue(10);
        QCOMPARE(r.relayouts, 1);
        for (int k = 0; k < 40; ++k) {
            QCOMPARE(pages(r.window()).width(k), w);
            // The spacing grows by 4 pixels and the page by 156, which is 39 times 4. The width
            // does not depend on the spacing.
            QCOMPARE(pages(r.window()).height(k), h + 156);
        }
        QCOMPARE(surfaces(r), before);
        // Every surface at its slot of the stack.
        for (int k = 0; k < 40; ++k) {
            if (r.view()->hasSurface(k)) {
                // Adding the scroll position turns a place in the view into a place in the stack.
                // The stack starts 20 pixels down and leaves 20 between pages, so index 2 begins
                // at 20 + 2 x (new height + 20).
                QCOMPARE(r.view()->surfaceRect(k).top() + r.view()->verticalPosition(), 20 + k * (h + 156 + 20));
                QCOMPARE(r.view()->surfaceRect(k).size(), QSize(w, h + 156));
            }
        }
    }

    void pageWithoutSurfaceGetsOneOfTheNewSizeWhenReached()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("sixty.txt"), bookOfPages(60)), false));
        placePage(r, 29, -200);
        const QVector<bool> before = surfaces(r);
        // Index 45 is too far from the page being read to have a surface. The relayout must leave
        // it so and not build surfaces for the whole book.
        QVERIFY(!r.view()->hasSurface(45));
        child<QSlider>(r.window(), QStringLiteral("TrackBarFontSize"))->setValue(10);
        QCOMPARE(surfaces(r), before);
        QVERIFY(!r.view()->hasSurface(45));
        // The surface is made on arrival, and by then it must use the new size, not the one from
        // before the font change.
        goToPage(r.window(), 45);
        QVERIFY(r.view()->hasSurface(45));
        QCOMPARE(r.view()->surfaceRect(45).size(), QSize(pages(r.window()).width(0), pages(r.window()).height(0)));
        QCOMPARE(currentPage(r.window()), 46);
    }

    void withoutACurrentPageTheViewShowsTheStart_data()
    {
        QTest::addColumn<int>("current");
        // Pages count from 1, so 0 stands for no page, and 99 lies past the end of a book of 20.
        QTest::newRow("none yet") << 0;
        QTest::newRow("beyond the book") << 99;
    }
    void withoutACurrentPageTheViewShowsTheStart()
    {
        QFETCH(int, current);
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("twenty.txt"), bookOfPages(20)), false));
        // The view is moved well away from the start, so a position of 0 afterwards is the
        // relayout's doing.
        placePage(r, 12, -50);
        forceCurrentPage(r.window(), current);
        child<QSlider>(r.window(), QStringLiteral("TrackBarHJJ"))->setValue(12);
        QCOMPARE(r.view()->verticalPosition(), 0);
        QCOMPARE(r.view()->horizontalPosition(), 0);
        QCOMPARE(currentPage(r.window()), 1); // the current-page rule ran on the new view
    }
};

QTEST_MAIN(RelayoutTest)
#include "test_relayout.moc"
