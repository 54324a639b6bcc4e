/*
 * Paints whole pages into images and checks them pixel by pixel: colour blending, the shadow,
 * frame, rules, title, page number, text lines, bookmark glyph and background. The fixture holds
 * the font, sheet settings and page input; a test changes those fields and calls draw(), which
 * paints them onto a fresh canvas. Font measurement must come first, because resize() derives the
 * page size from the measured text size, and resize() must run again whenever the line spacing
 * changes. inkBox() then reduces a region of the picture to the rectangle that holds ink, so
 * positions can be compared without fixing glyph shapes.
 */
#include "TestFiles.h"
#include "platform/WinColor.h"
#include "reader/PagePainter.h"
#include "reader/PaperInk.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"

#include <QRect>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QRgb kGrey = qRgb(157, 157, 157); // the default view colour 10329501
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Drawing with the default text font: 宋体 11 pt through its AR PL UMing CN substitute, 600 x 15.
struct PainterFixture : ::testing::Test
{
    // These fields are the painter's whole input. draw() reads them at each call, so a test can
    // paint, change one field and paint again to see the effect of that field alone.
    TextFont font;
    PageSheet msg;
    PageDrawInput page;
    bool showMark = true;
    bool smooth = true;

    // The order matters: measureLineFont() fills TextWidth and TextHeight, and resize() needs
    // both. The fatal assertion makes GoogleTest skip the test body when the font measures
    // differently, since the fixed coordinates below hold only for a 600 x 15 text line.
    void SetUp() override
    {
        font.Name = QStringLiteral("宋体");
        font.Size = 11;
        font.LineBytes = 80;
        FontMeasure::measureLineFont(font);
        ASSERT_EQ(QSize(font.TextWidth, font.TextHeight), QSize(600, 15));
        msg.LineSpacing = 6;
        msg.PageColor = 16777215;
        msg.PageNoWidth = PageResources::measurePageNoWidth();
        resize();
    }

    // Page geometry as pagination lays it out: margins 92, 92, 60 and the 5-pixel shadow band.
    void resize()
    {
        // The width is the text plus two 60-pixel side margins and the 5-pixel band: 600 + 125 =
        // 725.
        page.width = font.TextWidth + 125;
        // Forty lines have 39 gaps between them: 40 * 15 + 39 * 6 + 189 = 1023. The 189 is the top
        // and bottom margins of 92 plus the band of 5.
        page.height = 40 * font.TextHeight + 39 * msg.LineSpacing + 189;
    }

    // A default QSize is invalid and stands for the full page with its shadow band. Passing a
    // smaller size crops nothing from the page input, which keeps its own width and height.
    QImage draw(bool withMark, bool withShadow, QSize size = QSize(), QRgb viewColor = kGrey) const
    {
        QImage canvas(size.isValid() ? size : QSize(page.width, page.height), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so the fill is what makes untouched pixels
        // recognisable as the view colour.
        canvas.fill(viewColor);
        paintPage(canvas, page, msg, font, showMark, smooth, withMark, withShadow);
        return canvas;
    }
};

// Anything drawn on the white sheet.
bool isInk(QRgb c)
{
    // An RGB32 image reports alpha 255 for its pixels and qRgb() sets the same, so whole values
    // can be compared. This test suits white paper only; for other papers callers pass their own
    // predicate.
    return c != kWhite;
}

// Bounding box of the pixels within area that are not background.
QRect inkBox(const QImage &img, const QRect &area, const std::function<bool(QRgb)> &ink = isInk)
{
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives that pixel. A
    // region without ink therefore returns QRect(), which callers compare against to mean "nothing
    // drawn". QRect's right and bottom are inclusive, hence the <= in the loops.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Fixes the direction and the rounding of the blend: opacity is the weight of c1 out of 255, so 0
// gives c2 and 255 gives c1.
TEST(BlendColor, ExactValues)
{
    struct Case
    {
        QRgb c1, c2;
        int opacity;
        QRgb expected;
    };
    // Results are rounded to nearest, not cut off. Black over grey at 103 is 157 * 152 / 255 =
    // 93.58, expected as 94, while at 128 it is 157 * 127 / 255 = 78.19, expected as 78. The five
    // black-on-grey rows are the shades of the shadow rings, 25 apart in opacity.
    const Case cases[] = {
        {kBlack, kWhite, 128, qRgb(127, 127, 127)},
        {kBlack, kGrey, 128, qRgb(78, 78, 78)},
        {kBlack, kGrey, 103, qRgb(94, 94, 94)},
        {kBlack, kGrey, 78, qRgb(109, 109, 109)},
        {kBlack, kGrey, 53, qRgb(124, 124, 124)},
        {kBlack, kGrey, 28, qRgb(140, 140, 140)},
        {kWhite, kBlack, 103, qRgb(103, 103, 103)},
        {qRgb(200, 0, 255), qRgb(100, 157, 0), 53, qRgb(121, 124, 53)},
        {qRgb(200, 0, 255), qRgb(100, 157, 0), 0, qRgb(100, 157, 0)},
        {qRgb(200, 0, 255), qRgb(100, 157, 0), 255, qRgb(200, 0, 255)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(blendColor(c.c1, c.c2, c.opacity), c.expected) << c.opacity;
}

// Turns the painted canvas back into a text diagram, so a failure prints the whole shadow's shape
// and not a single wrong pixel.
TEST(DrawShadow, RingsRunsAndOpacities)
{
    // A 20 x 12 rectangle on a 25 x 17 grey canvas; each digit is the ring that darkened the pixel.
    QImage img(25, 17, QImage::Format_RGB32);
    img.fill(kGrey);
    drawShadow(img, 0, 0, 20, 12, 5, kBlack);
    // Ring 1 starts on the rectangle's own last column and row, 19 and 11, and the further rings
    // lie outside it. The shadow starts 5 pixels in from the top and left, and the outermost
    // corners are left out.
    const QStringList expected = {
        QStringLiteral("........................."), QStringLiteral("........................."),
        QStringLiteral("........................."), QStringLiteral("........................."),
        QStringLiteral("........................."), QStringLiteral("...................55555."),
        QStringLiteral("...................444455"), QStringLiteral("...................333445"),
        QStringLiteral("...................223345"), QStringLiteral("...................122345"),
        QStringLiteral("...................112345"), QStringLiteral(".....543211........112345"),
        QStringLiteral(".....54322111111111122345"), QStringLiteral(".....54332222222222223345"),
        QStringLiteral(".....54433333333333333445"), QStringLiteral(".....55444444444444444455"),
        QStringLiteral("......555555555555555555."),
    };
    // Maps a pixel's red value back to its ring. A pixel darkened twice would have a value that is
    // not listed, such as 78 blended again to 39, and would show up as "?".
    const QHash<int, QChar> ringOf = {{157, u'.'}, {78, u'1'}, {94, u'2'}, {109, u'3'}, {124, u'4'}, {140, u'5'}};
    QStringList actual;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x)
            row += ringOf.value(qRed(img.pixel(x, y)), u'?');
        actual << row;
    }
    EXPECT_EQ(actual, expected) << qPrintable(actual.join(u'\n'));

    QImage untouched(10, 10, QImage::Format_RGB32);
    untouched.fill(kGrey);
    // A band of width 0 has no rings, so the canvas must keep its fill colour everywhere.
    drawShadow(untouched, 0, 0, 5, 5, 0, kBlack);
    EXPECT_EQ(inkBox(untouched, untouched.rect(), [](QRgb c) { return c != kGrey; }), QRect());
}

TEST_F(PainterFixture, SheetCoversExactlyItsExtentWithBlackRing)
{
    const QImage img = draw(false, false);
    const int W = page.width;
    const int H = page.height;
    // Pins the size that the coordinates rest on. The sheet itself is 720 x 1018, so its last
    // column is W - 6 = 719 and its last row H - 6 = 1017.
    ASSERT_EQ(QSize(W, H), QSize(725, 1023));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const QRgb c = img.pixel(x, y);
            if (x > W - 6 || y > H - 6) {
                ASSERT_EQ(c, kGrey) << x << "," << y;
            } else if (x == 0 || y == 0 || x == W - 6 || y == H - 6) {
                ASSERT_EQ(c, kBlack) << x << "," << y;
            }
        }
    }
    // Between the frame and the header the sheet is the page colour.
    for (int x = 1; x < W - 6; ++x)
        ASSERT_EQ(img.pixel(x, 40), kWhite) << x;
}

// An exported picture has no shadow band, so the canvas is 5 pixels smaller each way while the
// page input stays the same.
TEST_F(PainterFixture, ExportSheetFillsItsPicture)
{
    // Magenta occurs nowhere on the page, so any pixel still showing it was not covered by the
    // sheet.
    const QRgb magenta = qRgb(255, 0, 255);
    const QImage img = draw(false, false, QSize(page.width - 5, page.height - 5), magenta);
    ASSERT_EQ(img.size(), QSize(720, 1018));
    EXPECT_EQ(inkBox(img, img.rect(), [&](QRgb c) { return c == magenta; }), QRect());
    EXPECT_EQ(img.pixel(719, 1017), kBlack);
    EXPECT_EQ(img.pixel(718, 1016), kWhite);
}

// Compares a page with and without its shadow, then samples single pixels whose rings can be read
// off the small diagram in the DrawShadow test: W - 5 here corresponds to column 20 there, and H -
// 5 to row 12.
TEST_F(PainterFixture, ShadowOnlyInBandWithExactValues)
{
    const int W = page.width;
    const int H = page.height;
    const QImage plain = draw(false, false);
    const QImage shaded = draw(true, true);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (plain.pixel(x, y) == shaded.pixel(x, y))
                continue;
            // The frame's column W - 6 and row H - 6 are allowed as well, because ring 1 begins on
            // the edge of the rectangle it shades.
            ASSERT_TRUE(x >= 5 && y >= 5 && (x >= W - 6 || y >= H - 6)) << x << "," << y;
        }
    }
    EXPECT_EQ(shaded.pixel(W - 5, 10), blendColor(kBlack, kGrey, 128));
    EXPECT_EQ(shaded.pixel(W - 5, 10), qRgb(78, 78, 78));
    EXPECT_EQ(shaded.pixel(W - 1, 6), qRgb(140, 140, 140)); // ring 5 only, opacity 28
    EXPECT_EQ(shaded.pixel(W - 1, H - 1), kGrey);
    EXPECT_EQ(shaded.pixel(W - 5, H - 5), qRgb(94, 94, 94)); // ring 2's corner
    // Ring 5 begins at x = 5 along the bottom and leaves out the bottom-left corner of its hook.
    EXPECT_EQ(shaded.pixel(4, H - 2), kGrey);
    EXPECT_EQ(shaded.pixel(5, H - 2), qRgb(140, 140, 140));
    EXPECT_EQ(shaded.pixel(5, H - 1), kGrey);
    EXPECT_EQ(shaded.pixel(6, H - 1), qRgb(140, 140, 140));
}

TEST_F(PainterFixture, RulesSpanFromLeftMarginToRightMargin)
{
    // The rules run from x = 60 to W - 66 = 659, exactly the 600 pixels of the text line, and are
    // one pixel thick. The samples just past each end and just above and below would catch a rule
    // that is longer or thicker.
    const QImage img = draw(true, true);
    const int W = page.width;
    const int H = page.height;
    for (const int y : {82, H - 82}) {
        EXPECT_EQ(img.pixel(59, y), kWhite) << y;
        for (int x = 60; x <= W - 66; ++x)
            ASSERT_EQ(img.pixel(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(img.pixel(W - 65, y), kWhite) << y;
        EXPECT_EQ(img.pixel(300, y - 1), kWhite) << y;
        EXPECT_EQ(img.pixel(300, y + 1), kWhite) << y;
    }
}

TEST_F(PainterFixture, GlyphOnlyWithAllThreeConditions)
{
    // The glyph is an opaque block at x 4 to 15 and y 2 to 17 inside a transparent border, so its
    // corners show both where the bitmap is placed and that alpha is honoured.
    QImage mark(20, 20, QImage::Format_ARGB32);
    mark.fill(qRgba(255, 255, 255, 0));
    for (int y = 2; y < 18; ++y)
        for (int x = 4; x < 16; ++x)
            mark.setPixel(x, y, qRgb(200, 30, 30));
    msg.MarkBitmap = mark;
    // Counts through the eight combinations of the draw flag, the setting and the page's own
    // bookmark. Only 7, with the three bits set, may show the glyph; its bitmap starts at (12,
    // 12), so the first opaque pixel is (16, 14).
    for (int bits = 0; bits < 8; ++bits) {
        const bool withMark = bits & 1;
        showMark = bits & 2;
        page.bookmarked = bits & 4;
        const QImage img = draw(withMark, false);
        const QRgb expected = bits == 7 ? qRgb(200, 30, 30) : kWhite;
        EXPECT_EQ(img.pixel(12 + 4, 12 + 2), expected) << bits;
        EXPECT_EQ(img.pixel(12 + 15, 12 + 17), expected) << bits;
        EXPECT_EQ(img.pixel(12 + 3, 12 + 2), kWhite) << bits; // transparent white never shows
        EXPECT_EQ(img.pixel(12 + 16, 12 + 2), kWhite) << bits;
    }
    // An unreadable mark is empty and draws nothing.
    msg.MarkBitmap = QImage();
    // The three conditions are met here, so only the empty bitmap can keep the glyph away.
    showMark = page.bookmarked = true;
    EXPECT_EQ(draw(true, false).pixel(16, 14), kWhite);
}

TEST_F(PainterFixture, TitleAndPageNumber)
{
    const int W = page.width;
    const int H = page.height;
    // Ends at row 80, above the upper rule at 82, so that the rule is not taken for title ink.
    const QRect header(55, 55, 400, 26);
    EXPECT_EQ(inkBox(draw(false, false), header), QRect()); // empty title draws nothing

    msg.BookName = QStringLiteral("红楼梦.txt");
    const QRect title = inkBox(draw(false, false), header);
    ASSERT_FALSE(title.isNull());
    EXPECT_GE(title.left(), 60);
    EXPECT_LE(title.left(), 62);
    EXPECT_GE(title.top(), 66);
    EXPECT_LE(title.bottom(), 66 + 12);

    // Begins below the lower rule at H - 82 and stops inside the frame columns 0 and W - 6,
    // leaving the page number as the only possible ink.
    const QRect footer(1, H - 80, W - 7, 20);
    page.pageIndex = 0;
    const QRect one = inkBox(draw(false, false), footer);
    // The index counts from 0, so this prints as 1234.
    page.pageIndex = 1233;
    const QRect many = inkBox(draw(false, false), footer);
    ASSERT_FALSE(one.isNull());
    // The number is aligned at its left, at about (725 - 48) / 2 = 338, so more digits extend it
    // to the right and do not shift its start.
    EXPECT_EQ(one.left(), many.left());
    EXPECT_GT(many.right(), one.right() + 12); // three more digits
    EXPECT_GE(one.left(), (W - 48) / 2);
    EXPECT_LE(one.left(), (W - 48) / 2 + 2);
    EXPECT_GE(one.top(), H - 77);
    EXPECT_LE(one.bottom(), H - 77 + 12);
}

TEST_F(PainterFixture, LinesFollowEachOtherAtLineHeightPlusSpacing)
{
    for (const int spacing : {0, 20}) {
        msg.LineSpacing = spacing;
        // The page height depends on the spacing just set; without this the page would keep the
        // height for the previous spacing.
        resize();
        page.lines = QStringList(40, QStringLiteral("一二三四五六七八九十"));
        const QImage img = draw(false, false);
        const int pitch = font.TextHeight + spacing;
        const QRect first = inkBox(img, QRect(60, 92, 600, font.TextHeight));
        ASSERT_FALSE(first.isNull()) << spacing;
        EXPECT_LE(first.left(), 62);
        EXPECT_GE(first.top(), 92);
        EXPECT_LE(first.bottom(), 92 + 14);
        for (int n = 1; n < 40; ++n) {
            const QRect box = inkBox(img, QRect(60, 92 + n * pitch, 600, font.TextHeight));
            // The forty lines have the same text, so each box must be the first one moved down by
            // whole pitches, 15 or 35 pixels. Any accumulated rounding would show up in a later
            // line.
            ASSERT_EQ(box, first.translated(0, n * pitch)) << "spacing " << spacing << " line " << n;
            if (spacing > 0) { // the gap above each line stays blank
                ASSERT_EQ(inkBox(img, QRect(60, 92 + n * pitch - spacing, 600, spacing)), QRect()) << n;
            }
        }
        if (spacing == 20) {
            EXPECT_EQ(92 + 39 * pitch, 1457); // where the 40th line starts
        }
        // Nothing after the last line down to the lower rule.
        EXPECT_EQ(inkBox(img, QRect(60, 92 + 40 * pitch, 600, page.height - 83 - (92 + 40 * pitch))), QRect());
    }
}

TEST_F(PainterFixture, SmoothingChangesEdgesNotPositions)
{
    page.lines = {QStringLiteral("第一回　甄士隐梦幻识通灵"), QString(), QStringLiteral("Pagelark 123")};
    msg.BookName = QStringLiteral("书.txt");
    smooth = true;
    const QImage soft = draw(false, false);
    smooth = false;
    const QImage hard = draw(false, false);
    const int pitch = font.TextHeight + msg.LineSpacing;
    for (int n = 0; n < 3; ++n) {
        const QRect band(60, 92 + n * pitch, 600, font.TextHeight);
        const QRect a = inkBox(soft, band);
        const QRect b = inkBox(hard, band);
        // The middle line is empty: it draws nothing but still takes up its pitch, which the
        // position of the third line confirms.
        EXPECT_EQ(a.isNull(), n == 1);
        if (n == 1)
            continue;
        // Soft edges may reach a pixel or two further than hard ones, never a line away.
        EXPECT_LE(qAbs(a.top() - b.top()), 2) << n;
        EXPECT_LE(qAbs(a.left() - b.left()), 2) << n;
        EXPECT_LE(qAbs(a.bottom() - b.bottom()), 2) << n;
        EXPECT_LE(qAbs(a.right() - b.right()), 2) << n;
    }
    // Hard edges leave only the two colours; smoothing mixes them.
    auto greys = [](const QImage &img, const QRect &r) {
        // Counts pixels that are neither paper nor ink, which only blended edges produce.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) != kWhite && img.pixel(x, y) != kBlack;
        return n;
    };
    const QRect text(60, 92, 600, 3 * pitch);
    EXPECT_EQ(greys(hard, text), 0);
    EXPECT_GT(greys(soft, text), 0);
}

TEST_F(PainterFixture, TextFontColourAndStyle)
{
    font.Color = 0x0000FF; // red in the lowest byte
    font.Underline = true;
    page.lines = {QStringLiteral("一二三")};
    // Without smoothing the ink is pure red, so the exact comparison below finds every inked
    // pixel.
    smooth = false;
    const QImage img = draw(false, false);
    // The region is one pitch high, 15 + 6 rows, so an underline falling into the gap would be
    // found and then rejected by the bound on the bottom row.
    const QRect red = inkBox(img, QRect(60, 92, 600, 21), [](QRgb c) { return c == qRgb(255, 0, 0); });
    ASSERT_FALSE(red.isNull());
    EXPECT_GE(red.left(), 60);
    EXPECT_LE(red.bottom(), 92 + 14);
    // The underline runs unbroken under the three characters.
    const int y = red.bottom();
    // Three characters of 15 pixels cover about 45 columns from x = 60; at least 40 of them must
    // be red in the lowest inked row.
    int run = 0;
    for (int x = 60; x < 110; ++x)
        run += img.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GE(run, 40);
}

TEST_F(PainterFixture, BackgroundSheetReplacesThePlainOne)
{
    // Created before the picture is saved, since the file's path is taken from this home.
    TestFiles::TempAppHome home(false);
    QImage bg(3, 2, QImage::Format_RGB32);
    bg.fill(qRgb(10, 200, 10));
    // One odd pixel in a 3 x 2 tile reveals the tiling: (3, 2) falls on tile pixel (0, 0) again
    // and (4, 2) on the green (1, 0). At (0, 0) of the sheet the black frame covers it.
    bg.setPixel(0, 0, qRgb(250, 240, 200));
    ASSERT_TRUE(bg.save(home.file(QStringLiteral("PagePic/bg.bmp")), "BMP"));
    msg.UseBg = true;
    msg.BgFile = QStringLiteral("bg.bmp");
    buildPageBitmap(msg, font, true);
    ASSERT_TRUE(msg.UseBg);
    const QImage img = draw(false, true);
    EXPECT_EQ(img.pixel(0, 0), kBlack);
    EXPECT_EQ(img.pixel(3, 2), qRgb(250, 240, 200));
    EXPECT_EQ(img.pixel(4, 2), qRgb(10, 200, 10));
    EXPECT_EQ(img.pixel(page.width - 6, 500), kBlack);
    EXPECT_EQ(img.pixel(page.width - 5, 10), qRgb(78, 78, 78));

    // A background that failed to load leaves UseBg off: the plain sheet in the page colour.
    msg.BgFile = QStringLiteral("gone.bmp");
    buildPageBitmap(msg, font, true);
    EXPECT_FALSE(msg.UseBg);
    EXPECT_EQ(draw(false, false).pixel(3, 2), kWhite);
}

// The painter works in logical units while QImage::pixel() takes device pixels, so at ratio 2 a
// logical pixel becomes a 2 x 2 block. The samples double their coordinates, and adding 1 checks
// the other half of the block.
TEST_F(PainterFixture, HighDensityCanvasKeepsLogicalGeometry)
{
    QImage canvas(page.width * 2, page.height * 2, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(2);
    canvas.fill(kGrey);
    paintPage(canvas, page, msg, font, showMark, smooth, true, true);
    const int W = page.width;
    EXPECT_EQ(canvas.pixel(2 * (W - 5), 20), qRgb(78, 78, 78));
    EXPECT_EQ(canvas.pixel(2 * (W - 5) + 1, 21), qRgb(78, 78, 78));
    EXPECT_EQ(canvas.pixel(2 * (W - 6), 20), kBlack);
    EXPECT_EQ(canvas.pixel(2 * 60, 2 * 82 + 1), kBlack);
    EXPECT_EQ(canvas.pixel(2 * W - 1, 2 * page.height - 1), kGrey);
}

TEST(PaperInk, ContrastRatiosAsWcagDefinesThem)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05), so black and white give 1.05 / 0.05 = 21
    // whichever is passed first.
    EXPECT_NEAR(PaperInk::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(PaperInk::contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(PaperInk::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(PaperInk::relativeLuminance(QColor(0x1E, 0x1E, 0x1E)), 0.0130, 0.0005);
}

// The header's title, its rules and the page number: black on paper where black reads (3:1 or
// more), the text colour where it would not, so a light paper looks exactly as it always did.
TEST_F(PainterFixture, FurnitureTakesTheTextColourOnlyWhereBlackWouldNotRead)
{
    struct Case
    {
        QRgb paper;
        QRgb text;
        QRgb ink;
    };
    const QRgb grey = qRgb(0xC8, 0xC8, 0xC8);
    const Case cases[] = {
        {kWhite, kBlack, kBlack},                                 // the default paper
        {kWhite, qRgb(200, 0, 0), kBlack},                        // coloured text on light paper
        {qRgb(0xFF, 0xF5, 0xDC), qRgb(0x30, 0x30, 0x30), kBlack}, // cream
        {qRgb(0x1E, 0x1E, 0x1E), grey, grey},                     // night paper
        {qRgb(0x00, 0x20, 0x40), qRgb(250, 250, 150), qRgb(250, 250, 150)},
        {qRgb(0x59, 0x59, 0x59), grey, grey},   // 2.996:1 against black
        {qRgb(0x5A, 0x5A, 0x5A), grey, kBlack}, // 3.04:1
    };
    smooth = false; // whole pixels of ink, no blended edges
    msg.BookName = QStringLiteral("红楼梦.txt");
    page.pageIndex = 41;
    for (const Case &c : cases) {
        // Paper and text colours are stored as integers with red in the lowest byte, unlike QRgb,
        // hence the conversion.
        msg.PageColor = int(colorToInt(QColor(c.paper)));
        font.Color = int(colorToInt(QColor(c.text)));
        const QImage img = draw(false, false);
        const int W = page.width;
        const int H = page.height;
        const std::string at = QColor(c.paper).name().toStdString();
        for (const int y : {82, H - 82}) {
            EXPECT_EQ(img.pixel(60, y), c.ink) << at;
            EXPECT_EQ(img.pixel(W - 66, y), c.ink) << at;
            EXPECT_EQ(img.pixel(300, y - 1), c.paper) << at;
        }
        // The default predicate counts anything not white as ink, which would take a dark or cream
        // paper for ink.
        const auto notPaper = [&c](QRgb p) { return p != c.paper; };
        const QRect title = inkBox(img, QRect(55, 55, 400, 26), notPaper);
        const QRect number = inkBox(img, QRect(1, H - 80, W - 7, 20), notPaper);
        ASSERT_FALSE(title.isNull()) << at;
        ASSERT_FALSE(number.isNull()) << at;
        for (const QRect &box : {title, number}) {
            int inked = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QRgb p = img.pixel(x, y);
                    // Title and number must use the chosen ink throughout; a single pixel of black
                    // left on night paper fails here.
                    ASSERT_TRUE(p == c.paper || p == c.ink) << at << " " << x << "," << y;
                    inked += p == c.ink ? 1 : 0;
                }
            EXPECT_GT(inked, 20) << at;
        }
    }
}

// PageColor stays white from SetUp, which on its own would call for black. The light rule on the
// dark picture thus shows that the picture decides, not the page colour. Each picture is a single
// colour, so its mean is that colour.
TEST_F(PainterFixture, FurnitureOnASheetPictureFollowsThePicturesMeanColour)
{
    font.Color = int(colorToInt(QColor(0xC8, 0xC8, 0xC8)));
    msg.UseBg = true;
    // The picture is the size of the sheet, without the 5-pixel shadow band.
    msg.PageBitmap = QImage(page.width - 5, page.height - 5, QImage::Format_RGB32);
    msg.PageBitmap.fill(qRgb(0x20, 0x18, 0x10));
    EXPECT_EQ(draw(false, false).pixel(60, 82), qRgb(0xC8, 0xC8, 0xC8));
    msg.PageBitmap = QImage(page.width - 5, page.height - 5, QImage::Format_RGB32);
    msg.PageBitmap.fill(qRgb(0xE0, 0xD8, 0xC0));
    EXPECT_EQ(draw(false, false).pixel(60, 82), kBlack);
}
