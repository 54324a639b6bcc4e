/*
 * Composes one page into a QImage, from bottom to top: sheet, optional bookmark glyph, drop
 * shadow, the two rules, title and page number, then the text lines. pageDrawInput first copies
 * what is needed out of the page model, and paintPage works from that copy, the sheet and the font
 * alone. Painter work is in logical pixels, while the shadow is written straight into the image's
 * 32-bit rows, so paintPage settles the pixel format before anything is drawn and closes its first
 * QPainter before the shadow starts.
 */
#include "reader/PagePainter.h"

#include "platform/BookTextCodec.h"
#include "platform/WinColor.h"
#include "reader/PageLayout.h"
#include "reader/PaperInk.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"
#include "text/PageModel.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int kShadowBand = 5;

int mixChannel(int c1, int c2, float f)
{
    // Products of a single-precision f with bytes are exact in double, so this rounds the true sum.
    const double v = double(c1) * double(f) + double(c2) * (1.0 - double(f));
    // nearbyint follows the current rounding mode, by default halves to even; lround would send
    // halves away from zero and change some pixels by one.
    return int(std::nearbyint(v));
}

// Blends one logical pixel; at a device pixel ratio above 1 that is a block of device pixels.
class ShadowCanvas
{
public:
    // The ratio is read once, so it must be set on the image beforehand, and the image must
    // outlive this object, which keeps only a reference.
    explicit ShadowCanvas(QImage &image) : m_image(image), m_ratio(image.devicePixelRatio()) {}

    void blend(int x, int y, QRgb color, int opacity)
    {
        // Clipping to the image makes a pixel wholly outside it an empty range, so callers may
        // pass coordinates beyond the edges.
        const int x0 = qMax(0, device(x));
        const int x1 = qMin(m_image.width(), device(x + 1));
        const int y0 = qMax(0, device(y));
        const int y1 = qMin(m_image.height(), device(y + 1));
        for (int dy = y0; dy < y1; ++dy) {
            // Needs four bytes per pixel; paintPage converts other formats before it gets here.
            auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(dy));
            for (int dx = x0; dx < x1; ++dx)
                row[dx] = blendColor(color, row[dx], opacity);
        }
    }

private:
    // A block ends where its neighbour begins, since both edges go through the same rounding. At
    // ratio 1.5, logical pixel 0 covers device pixels 0 and 1, and pixel 1 covers only 2: no gap,
    // and nothing blended twice.
    int device(int logical) const
    {
        return m_ratio == 1.0 ? logical : int(std::lround(logical * m_ratio));
    }
    QImage &m_image;
    qreal m_ratio;
};

// The ascent comes from the painter's current font, so the font must be set before the call.
void drawText(QPainter &painter, int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    // A text cell with its top-left corner at (x, y) sits on the baseline y + ascent.
    painter.drawText(QPointF(x, y + painter.fontMetrics().ascent()), text);
}

} // namespace

// The result is always opaque, as qRgb sets alpha to 255. Black over white at opacity 128 gives
// 127 in each channel.
QRgb blendColor(QRgb c1, QRgb c2, int opacity)
{
    const float f = float(opacity) / 255.0f;
    return qRgb(mixChannel(qRed(c1), qRed(c2), f), mixChannel(qGreen(c1), qGreen(c2), f),
                mixChannel(qBlue(c1), qBlue(c2), f));
}

// The result is a snapshot: a later change to the model or its lines shows only after another
// call.
PageDrawInput pageDrawInput(const PageModel &pages, int page)
{
    PageDrawInput in;
    in.pageIndex = page;
    in.width = pages.width(page);
    in.height = pages.height(page);
    in.top = pages.topMargin(page);
    in.bottom = pages.bottomMargin(page);
    in.left = pages.leftMargin(page);
    in.bookmarked = pages.bookmarked(page);
    const int lines = pages.lineCount(page);
    in.lines.reserve(lines);
    for (int n = 0; n < lines; ++n)
        in.lines.append(BookText::toUnicode(pages.line(page, n)));
    return in;
}

void drawShadow(QImage &canvas, int x1, int y1, int x2, int y2, int depth, QRgb color)
{
    if (depth <= 0)
        return;
    ShadowCanvas c(canvas);
    const int d = depth;
    // Integer division keeps the outermost ring visible: depth 5 gives step 25 and opacities 128,
    // 103, 78, 53 and 28.
    const int step = 128 / d;
    // Ring i leaves out its outer corner pixel (x2 + i - 1, y2 + i - 1), and ring i + 1 fills it
    // as its own (right, bottom), which rounds the corner. The near ends shift too: with x1 = 0
    // and depth 5, left runs from 9 down to 5, so fainter rings start further out.
    for (int i = 1; i <= d; ++i) {
        const int a = 128 - (i - 1) * step;
        const int left = x1 + 2 * d - i; // where the ring starts along the bottom
        const int top = y1 + 2 * d - i;  // where it starts along the right side
        const int right = x2 + i - 2;    // last column before the cut corner
        const int bottom = y2 + i - 2;   // last row before the cut corner
        for (int y = y2 - 1; y <= bottom; ++y)
            c.blend(left, y, color, a);
        c.blend(left + 1, bottom, color, a);
        for (int x = left + 1; x <= right; ++x)
            c.blend(x, y2 + i - 1, color, a);
        c.blend(right, bottom, color, a);
        for (int x = x2 - 1; x <= right; ++x)
            c.blend(x, top, color, a);
        c.blend(right, top + 1, color, a);
        for (int y = top + 1; y <= bottom; ++y)
            c.blend(x2 + i - 1, y, color, a);
    }
}

void drawMarkGlyph(QPainter &painter, const PageSheet &pageMsg)
{
    if (!pageMsg.MarkBitmap.isNull())
        painter.drawImage(12, 12, pageMsg.MarkBitmap);
}

void paintPage(QImage &canvas, const PageDrawInput &page, const PageSheet &pageMsg, const TextFont &textFont,
               bool showMarkInPage, bool smoothFont, bool withMark, bool withShadow)
{
    if (canvas.isNull())
        return;
    // The shadow code reads rows as QRgb. Conversion replaces the caller's image, and the ratio is
    // set again so that logical coordinates keep their scale.
    if (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32) {
        const qreal ratio = canvas.devicePixelRatio();
        canvas = canvas.convertToFormat(QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
    }
    const int W = page.width;
    const int H = page.height;
    const int T = page.top;
    const int B = page.bottom;
    const int L = page.left;
    const QSize sheet(W - kShadowBand, H - kShadowBand);
    {
        QPainter p(&canvas);
        if (pageMsg.UseBg && !pageMsg.PageBitmap.isNull())
            p.drawImage(0, 0, pageMsg.PageBitmap);
        else
            PageResources::drawFramedSheet(p, sheet, colorFromInt(pageMsg.PageColor));
        // PageRenderer passes withMark as false and paints its overlays after this function
        // returns.
        if (withMark && showMarkInPage && page.bookmarked)
            drawMarkGlyph(p, pageMsg);
    }
    // The shadow mixes with whatever lies under it, pixel by pixel, so no painter is active.
    if (withShadow)
        drawShadow(canvas, 0, 0, sheet.width(), sheet.height(), kShadowBand, qRgb(0, 0, 0));

    QPainter p(&canvas);
    const QColor ink = PaperInk::furnitureInk(PaperInk::sheetColor(pageMsg), colorFromInt(textFont.Color));
    // Rules: the end points are excluded, as a drawn line leaves out its last pixel.
    p.fillRect(QRect(QPoint(L, T - 10), QPoint(W - L - 6, T - 10)), ink);
    // QRect built from two points includes both, so the rule ends at column W - L - 6. The sheet's
    // last column is W - 6, which leaves L columns free on the right as on the left.
    p.fillRect(QRect(QPoint(L, H - T + 10), QPoint(W - L - 6, H - T + 10)), ink);

    p.setRenderHint(QPainter::TextAntialiasing, smoothFont);
    TextFont header;
    header.Name = QStringLiteral("宋体");
    header.Size = 9;
    p.setFont(FontMeasure::drawingFont(header, smoothFont));
    p.setPen(ink);
    drawText(p, L, T - 26, pageMsg.BookName);
    drawText(p, (W - pageMsg.PageNoWidth) / 2, H - B + 15,
             QStringLiteral("第 ") + QString::number(page.pageIndex + 1) + QStringLiteral(" 页"));

    // A page without lines still has its sheet, rules, title and number by now.
    if (page.lines.isEmpty())
        return;
    p.setFont(FontMeasure::drawingFont(textFont, smoothFont));
    p.setPen(colorFromInt(textFont.Color));
    // The row comes from the index n, so an empty line draws nothing but still keeps its place.
    for (int n = 0; n < page.lines.size(); ++n)
        drawText(p, L, PageLayout::lineTop(T, n, textFont.TextHeight, pageMsg.LineSpacing), page.lines[n]);
}
