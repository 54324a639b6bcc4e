#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/BookTextCodec.h"
#include "reader/PageView.h"
#include "text/PagePositions.h"
#include "window/TFrmPagelark.h"
#include "window/WindowRoom.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

using namespace ReaderAccess;
using ReaderFixture::Reader;

namespace {

// The display line at the view's top: its place in the text, and its top from the view's top.
std::pair<LinePosition, int> lineAtTop(Reader &r)
{
    const PageModel &m = pages(r.window());
    const int page = currentPage(r.window()) - 1;
    const int advance = textFont(r.window()).TextHeight + pageMsg(r.window()).LineSpacing;
    const int pageTop = r.view()->surfaceRect(page).top() + m.topMargin(page);
    const int line = std::clamp(-pageTop / advance, 0, m.lineCount(page) - 1);
    return {m.linePos(page, line), pageTop + line * advance};
}

// Cut lines starting with a closing mark or ending with an opening one, over every page.
int marksAtEdges(TFrmPagelark &w)
{
    const QString closing = QStringLiteral("，。、；：？！）》」』】〕…—”’");
    const QString opening = QStringLiteral("（《「『【〔“‘");
    const PageModel &m = pages(w);
    int count = 0;
    for (int p = 0; p < m.pageCount(); ++p) {
        for (int n = 0; n < m.lineCount(p); ++n) {
            const QString text = BookText::toUnicode(m.line(p, n));
            const LinePosition pos = m.linePos(p, n);
            const bool cutAfter = pos.Offset + m.line(p, n).size() < m.text().lineLength(pos.SourceLine);
            if (text.isEmpty())
                continue;
            if (pos.Offset > 0 && closing.contains(text.front()))
                ++count;
            if (cutAfter && opening.contains(text.back()))
                ++count;
        }
    }
    return count;
}

} // namespace

class PageFitTest : public QObject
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

    // With 适应窗口宽度 the display line is as wide as the view holds: no horizontal scroll bar at any
    // window width, the line at the view's top stays there through every new width, and without the
    // option the book has its 80-column pages again.
    void fitWidthFollowsTheViewAndKeepsThePlace()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        QVERIFY(openBook(w, r.book(QStringLiteral("novel.txt"), TestFiles::novelUtf8(3))));
        settle(w);
        const QVector<PageStart> startsAt80 = PagePositions::starts(pages(w));
        goToPage(w, 40);
        r.view()->setVerticalPosition(r.view()->verticalPosition() + 300);
        QCoreApplication::processEvents();

        QList<int> widths;
        for (const QSize size : {QSize(1000, 700), QSize(640, 520), QSize(1400, 800)}) {
            const auto [place, y] = lineAtTop(r);
            if (size != w.size()) {
                w.resize(size);
                QTRY_VERIFY(textFont(w).LineBytes != widths.value(widths.size() - 1, 0));
            } else {
                changeOptions(w, [](Options &o) { o.FitWidth = true; });
            }
            const int columns = textFont(w).LineBytes;
            widths.append(columns);
            QCOMPARE(pages(w).wrapRules().width, columns);
            // The page and its gaps fit the view: nothing to scroll sideways.
            QCOMPARE(r.view()->horizontalScrollBar()->maximum(), 0);
            QVERIFY(pages(w).width(0) + 2 * PageView::kGap <= r.view()->viewport()->width());
            for (int n = 0; n < pages(w).lineCount(100); ++n)
                QVERIFY(BookText::columnCount(pages(w).line(100, n)) <= columns);
            // The line that was at the top holds the same first byte, at the same height.
            const auto [now, nowY] = lineAtTop(r);
            QCOMPARE(now.SourceLine, place.SourceLine);
            QVERIFY(now.Offset <= place.Offset);
            QVERIFY(place.Offset - now.Offset < columns);
            QCOMPARE(nowY, y);
        }
        QVERIFY(widths[0] < 80);
        QVERIFY(widths[1] < widths[0]);
        QVERIFY(widths[2] > 80);

        changeOptions(w, [](Options &o) { o.FitWidth = false; });
        QCOMPARE(textFont(w).LineBytes, 80);
        const QVector<PageStart> again = PagePositions::starts(pages(w));
        QCOMPARE(again.size(), startsAt80.size());
        for (qsizetype i = 0; i < again.size(); ++i) {
            QCOMPARE(again[i].offset, startsAt80[i].offset);
            QCOMPARE(again[i].sourceLine, startsAt80[i].sourceLine);
        }
    }

    // 标点避头尾 lays the book out again with no cut line starting with a closing mark or ending
    // with an opening one, and is kept in Options.ini.
    void avoidingMarksAtLineEdgesLaysTheBookOutAgain()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        QVERIFY(openBook(w, r.book(QStringLiteral("novel.txt"), TestFiles::novelUtf8(5))));
        settle(w);
        const int before = marksAtEdges(w);
        QVERIFY(before > 20);
        changeOptions(w, [](Options &o) { o.AvoidLineStartPunct = true; });
        QVERIFY(pages(w).wrapRules().avoidPunct);
        QCOMPARE(marksAtEdges(w), 0);
        r.close();
        QSettings ini(r.home.file(QStringLiteral("Options.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("VIEWER/AvoidLineStartPunct")).toInt(), 1);
        // Started again, the book opens laid out so.
        r.start();
        QVERIFY(openBook(r.window(), r.book(QStringLiteral("novel.txt"), TestFiles::novelUtf8(5))));
        settle(r.window());
        QCOMPARE(marksAtEdges(r.window()), 0);
    }

    // Ctrl+= and Ctrl++ step the font size up, Ctrl+- down, Ctrl+0 back to the default, as the
    // slider does; Ctrl and the wheel over the pages do the same a notch a step.
    void zoomKeysAndTheWheelStepTheFontSize()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        QVERIFY(openBook(w, r.book(QStringLiteral("book.txt"), ReaderFixture::bookOfPages(5))));
        settle(w);
        QCOMPARE(options(w).FontSize, 11);
        const int width = pages(w).width(0);
        struct Step
        {
            QKeyCombination key;
            int size;
        };
        const Step steps[] = {{Qt::CTRL | Qt::Key_Equal, 12},
                              {Qt::CTRL | Qt::Key_Plus, 13},
                              {Qt::CTRL | Qt::Key_Minus, 12},
                              {Qt::CTRL | Qt::Key_0, 11},
                              {Qt::CTRL | Qt::Key_Minus, 10}};
        for (const Step &step : steps) {
            QTest::keyClick(r.view(), step.key.key(), step.key.keyboardModifiers());
            QCOMPARE(options(w).FontSize, step.size);
            QCOMPARE(textFont(w).Size, step.size);
        }
        QVERIFY(pages(w).width(0) < width);
        const QPoint at = r.view()->viewport()->rect().center();
        QWheelEvent up(at, r.view()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        const int page = currentPage(w);
        QCoreApplication::sendEvent(r.view()->viewport(), &up);
        QCOMPARE(options(w).FontSize, 12);
        QCOMPARE(currentPage(w), page); // the wheel sized the text, it did not scroll
        // The commands are in 选项 with their keys shown.
        QAction *zoomIn = child<QAction>(w, QStringLiteral("M_ZoomIn"));
        QCOMPARE(zoomIn->shortcuts().value(0), QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QCOMPARE(child<QAction>(w, QStringLiteral("M_ZoomReset"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    }

    // The least size of the window never passes the screen (less its frame); on a screen that
    // holds it, it is 720 x 520. Also run at scale 2, where the offscreen screen is 400 x 300.
    void leastSizeFitsTheScreen()
    {
        struct Case
        {
            QRect available;
            QSize frame;
            QSize least;
        };
        const Case cases[] = {
            {QRect(0, 0, 1920, 1080), QSize(0, 0), QSize(720, 520)},
            {QRect(0, 0, 910, 512), QSize(0, 0), QSize(720, 512)},
            {QRect(0, 0, 910, 512), QSize(2, 24), QSize(720, 488)},
            {QRect(0, 0, 1280, 770), QSize(2, 30), QSize(720, 520)},
            {QRect(0, 0, 400, 300), QSize(0, 0), QSize(400, 300)},
        };
        for (const Case &c : cases)
            QCOMPARE(WindowRoom::minimumFor(c.available, c.frame), c.least);
        Reader r;
        const QSize available = r.window().screen()->availableGeometry().size();
        QVERIFY(r.window().minimumWidth() <= available.width());
        QVERIFY(r.window().minimumHeight() <= available.height());
        QCOMPARE(r.window().minimumSize(), WindowRoom::kLeastSize.boundedTo(available));
    }

    // The pages are drawn in the screen's pixels: at scale 2 a page's text has detail finer than a
    // logical pixel, which a page drawn at scale 1 and enlarged cannot have.
    void pagesAreDrawnAtTheScreensPixelRatio()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        QVERIFY(openBook(w, r.book(QStringLiteral("novel.txt"), TestFiles::novelUtf8(2))));
        settle(w);
        const qreal ratio = r.view()->viewport()->devicePixelRatioF();
        const QImage shot = r.view()->viewport()->grab().toImage();
        QCOMPARE(shot.devicePixelRatio(), ratio);
        const QRect page = r.view()->surfaceRect(0).intersected(r.view()->viewport()->rect());
        const QRect text(page.left() + 60, page.top() + 100, 200, 200);
        int split = 0; // 2 x 2 device-pixel blocks that are not one colour
        const int k = int(ratio);
        for (int y = text.top() * k; y + 1 < text.bottom() * k; y += k) {
            for (int x = text.left() * k; x + 1 < text.right() * k; x += k) {
                const QRgb c = shot.pixel(x, y);
                if (k > 1 && (shot.pixel(x + 1, y) != c || shot.pixel(x, y + 1) != c || shot.pixel(x + 1, y + 1) != c))
                    ++split;
            }
        }
        if (k == 1)
            QSKIP("drawn at scale 1: nothing finer than a pixel to look for");
        QVERIFY2(split > 100, qPrintable(QString::number(split)));
    }
};

QTEST_MAIN(PageFitTest)
#include "test_page_fit.moc"
