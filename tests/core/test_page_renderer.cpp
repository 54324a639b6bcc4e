#include "TestFiles.h"
#include "navigation/NavigationWorkers.h"
#include "navigation/SearchHitOverlay.h"
#include "navigation/SearchSession.h"
#include "platform/Cp936Codec.h"
#include "reader/PageLayout.h"
#include "reader/PagePainter.h"
#include "reader/PageRenderer.h"
#include "reader/ReaderSession.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

const QRgb kGrey = qRgb(157, 157, 157);

// Three pages of "line N" lines; line 45 also holds a query that runs over its wrap.
struct RendererFixture : ::testing::Test
{
    TestFiles::TempAppHome home;
    ReaderSession session;
    PageRenderer renderer{session};

    void SetUp() override
    {
        renderer.look().load(Options());
        QByteArray text;
        for (int i = 0; i < 120; ++i) {
            QByteArray line = "line " + QByteArray::number(i);
            if (i == 45)
                line += QByteArray(70, ' ') + Cp936::fromUnicode(QStringLiteral("宝玉来了")) + " and more";
            text += line + "\r\n";
        }
        DecodedText decoded;
        decodeText(text, decoded);
        session.pagesForTests().paginate(decoded, renderer.look().geometry());
        ASSERT_EQ(session.pages().pageCount(), 4); // line 45 takes two display lines
    }

    QImage blank(int page) const
    {
        QImage image(QSize(session.pages().width(page), session.pages().height(page)), QImage::Format_RGB32);
        image.fill(kGrey);
        return image;
    }
    QImage rendered(int page) const
    {
        QImage image = blank(page);
        renderer.render(image, page);
        return image;
    }
    // The page as the painter draws it, with or without the glyph.
    QImage painted(int page, bool withMark) const
    {
        QImage image = blank(page);
        const PageLook &look = renderer.look();
        paintPage(image, pageDrawInput(session.pages(), page), look.sheet(), look.font(), look.showMarks(),
                  look.smooth(), withMark, true);
        return image;
    }
};

// The pixels where two pictures of one size differ.
QList<QPoint> differences(const QImage &a, const QImage &b)
{
    QList<QPoint> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.append(QPoint(x, y));
    return out;
}

class SquareOverlay final : public PageOverlay
{
public:
    void paint(QPainter &painter, int page, const PageLayout &layout) const override
    {
        if (page == 1)
            painter.fillRect(QRect(layout.lineRect(page, 2).topLeft(), QSize(7, 5)), Qt::red);
    }
};

} // namespace

TEST(PageLayout, LineRectsFollowTheMarginsAndTheLineAdvance)
{
    EXPECT_EQ(PageLayout::lineTop(92, 0, 15, 6), 92);
    EXPECT_EQ(PageLayout::lineTop(92, 39, 15, 6), 92 + 39 * 21);
}

// The line a point of a page stands on, the inverse of lineRect: a view's top finds its first line there.
TEST_F(RendererFixture, LineAtGivesTheFirstLineReachingBelowAPoint)
{
    const PageLayout &layout = renderer.layout();
    const QRect first = layout.lineRect(1, 0);
    const QRect fifth = layout.lineRect(1, 5);
    const int lines = session.pages().lineCount(1);
    struct Case
    {
        int y;
        int line;
    };
    const Case cases[] = {
        {-100, 0},                                   // above the page
        {first.top() - 1, 0},                        // in the top margin
        {first.top(), 0},                            // the first line's top
        {first.bottom(), 0},                         // its last row of pixels
        {first.bottom() + 1, 1},                     // the spacing under it: the next line
        {fifth.top(), 5},                            //
        {fifth.bottom(), 5},                         //
        {session.pages().height(1) + 50, lines - 1}, // below the page
    };
    for (const Case &c : cases)
        EXPECT_EQ(layout.lineAt(1, c.y), c.line) << c.y;
    for (int n = 0; n < lines; ++n)
        EXPECT_EQ(layout.lineAt(1, layout.lineRect(1, n).top()), n) << n;
}

// 页眉显示章节名: the header names the page's chapter instead of the book, when asked and when the
// page has one; otherwise the book, as the painter draws it.
TEST_F(RendererFixture, TheHeaderNamesThePagesChapterWhenAsked)
{
    renderer.look().sheet().BookName = QStringLiteral("book.txt");
    renderer.setHeaderTitle([](int page) { return page == 0 ? QString() : QStringLiteral("第十二章 夜雨"); });
    const QImage asBook = painted(1, false);
    PageLook &look = renderer.look();
    const QString bookName = look.sheet().BookName;
    look.sheet().BookName = QStringLiteral("第十二章 夜雨");
    const QImage asChapter = painted(1, false);
    look.sheet().BookName = bookName;
    ASSERT_NE(asBook, asChapter);

    EXPECT_EQ(rendered(1), asBook); // off by default
    Options on;
    on.HeaderChapterTitle = true;
    look.load(on);
    look.sheet().BookName = bookName;
    EXPECT_EQ(rendered(1), asChapter);
    EXPECT_EQ(rendered(0), painted(0, false)); // before the first heading: the book
    EXPECT_EQ(look.sheet().BookName, bookName);
}

TEST_F(RendererFixture, AnOverlayIsDrawnOverThePageAtTheLayoutsPlace)
{
    renderer.addOverlay(std::make_unique<SquareOverlay>());
    const QRect line = renderer.layout().lineRect(1, 2);
    EXPECT_EQ(line, QRect(60, 92 + 2 * renderer.look().lineAdvance(), renderer.look().font().TextWidth,
                          renderer.look().font().TextHeight));
    const QImage page = rendered(1);
    const QList<QPoint> changed = differences(page, painted(1, true));
    ASSERT_EQ(changed.size(), 7 * 5);
    for (const QPoint &p : changed) {
        EXPECT_TRUE(QRect(line.topLeft(), QSize(7, 5)).contains(p));
        EXPECT_EQ(page.pixel(p), qRgb(255, 0, 0));
    }
    // Other pages carry nothing of it.
    EXPECT_TRUE(differences(rendered(0), painted(0, true)).isEmpty());
}

TEST_F(RendererFixture, TheBookmarkGlyphIsDrawnAsThePainterDrewIt)
{
    ASSERT_FALSE(renderer.look().sheet().MarkBitmap.isNull());
    session.pagesForTests().setBookmarked(2, true);
    EXPECT_TRUE(differences(rendered(2), painted(2, true)).isEmpty());
    EXPECT_FALSE(differences(rendered(2), painted(2, false)).isEmpty());
    EXPECT_TRUE(differences(rendered(1), painted(1, false)).isEmpty());
    // Marks hidden from the pages: no glyph.
    Options hidden;
    hidden.ShowMarkInPage = false;
    renderer.look().apply(Options(), hidden);
    EXPECT_TRUE(differences(rendered(2), painted(2, false)).isEmpty());
}

TEST_F(RendererFixture, TheSearchHitIsMarkedOverItsSpanRects)
{
    SearchSession search(session);
    renderer.addOverlay(std::make_unique<SearchHitOverlay>(search));
    search.bookShown(false);
    search.setQuery(QStringLiteral("宝玉来了"));
    search.move(1);
    // The count runs on a worker: wait for it, then take its result.
    NavigationWorkers::pool()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(search.currentHit(), 0);
    const TextHit hit = search.shownHit();
    ASSERT_EQ(hit.sourceLine, 45);
    const int page = session.pages().pageAt(LinePosition{hit.offset, hit.sourceLine});
    ASSERT_EQ(page, 1);
    // The hit runs over the wrap: a box on each display line.
    const QList<QRect> rects = renderer.layout().spanRects(page, hit.sourceLine, hit.offset, hit.offset + hit.length);
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0].top(), renderer.layout().lineRect(1, 5).top());
    EXPECT_EQ(rects[1].top(), renderer.layout().lineRect(1, 6).top());
    EXPECT_EQ(rects[1].left(), 60);
    EXPECT_EQ(SearchHitOverlay::hitRects(search, page, renderer.layout()), rects);

    const QImage marked = rendered(page);
    const QList<QPoint> changed = differences(marked, painted(page, true));
    int inside = 0;
    for (const QRect &r : rects)
        inside += r.width() * r.height();
    EXPECT_EQ(changed.size(), inside);
    for (const QPoint &p : changed)
        EXPECT_TRUE(rects[0].contains(p) || rects[1].contains(p));
    // Pages without the hit, and the page once the search closes, are drawn as before.
    EXPECT_TRUE(differences(rendered(0), painted(0, true)).isEmpty());
    search.close();
    EXPECT_TRUE(differences(rendered(page), painted(page, true)).isEmpty());
}
