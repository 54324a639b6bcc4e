/*
 * Paints the icons with QPainter from shapes given as fractions of the icon's side, so one
 * description serves every size. icon calls pixmap for each of its sizes, pixmap prepares a
 * transparent square, and drawGlyph picks the shapes, building many glyphs from the shared sheet,
 * ribbon and arrow helpers. The helpers leave their pen and brush set on the painter, so code that
 * draws after them must choose its own. Later shapes cover earlier ones, which makes the order of
 * calls part of the picture.
 */
#include "platform/IconFactory.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace IconFactory {
namespace {
const QColor kInk(0x2f, 0x4f, 0x6f);
const QColor kPaper(0xfd, 0xfb, 0xf3);
const QColor kRibbon(0xc8, 0x32, 0x2d);
const QColor kFolder(0xe8, 0xb8, 0x4a);

void drawSheet(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    // The corner cut is taken from the width on both axes, so it slants at 45 degrees whatever the
    // height: a sheet 10 wide loses 3 each way.
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.setPen(QPen(kInk, r.width() / 14.0));
    p.drawPath(path);
    p.setPen(QPen(kInk.lighter(150), r.width() / 16.0));
    for (int i = 1; i <= 3; ++i) {
        // The text lines fall at 0.43, 0.61 and 0.79 of the height, below the cut corner in the
        // proportions used here.
        const qreal y = r.top() + r.height() * (0.25 + 0.18 * i);
        p.drawLine(QPointF(r.left() + r.width() * 0.2, y), QPointF(r.right() - r.width() * 0.2, y));
    }
}

void drawRibbon(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    // The middle of the lower edge is pulled up by 28 % of the height, which cuts the notch
    // between the two tails.
    path.lineTo(r.center().x(), r.bottom() - r.height() * 0.28);
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kRibbon.darker(140), r.width() / 10.0));
    p.setBrush(kRibbon);
    p.drawPath(path);
}

// Fills a triangle pointing up or down inside r; toEnd adds a bar on the side it points to.
void drawArrow(QPainter &p, const QRectF &r, bool up, bool toEnd)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    QPolygonF tri;
    const qreal cx = r.center().x();
    // With a bar the triangle's upper edge moves from 0.25 to 0.35 of the height, while its lower
    // edge stays at 0.75. The bar itself lies at 0.15 for an up arrow and at 0.85 for a down
    // arrow.
    const qreal top = r.top() + r.height() * (toEnd ? 0.35 : 0.25);
    const qreal bottom = r.bottom() - r.height() * 0.25;
    if (up)
        tri << QPointF(cx, top) << QPointF(r.right() - r.width() * 0.15, bottom) << QPointF(r.left() + r.width() * 0.15, bottom);
    else
        tri << QPointF(cx, bottom) << QPointF(r.right() - r.width() * 0.15, top) << QPointF(r.left() + r.width() * 0.15, top);
    p.drawPolygon(tri);
    if (toEnd) {
        const qreal y = up ? r.top() + r.height() * 0.15 : r.bottom() - r.height() * 0.15;
        // The pen comes back only now, so the triangle above was filled without an outline.
        p.setPen(QPen(kInk, r.height() / 9.0));
        p.drawLine(QPointF(r.left() + r.width() * 0.15, y), QPointF(r.right() - r.width() * 0.15, y));
    }
}

void drawGlyph(QPainter &p, Glyph glyph, qreal s)
{
    const QRectF full(0, 0, s, s);
    // The margins are 12 % at the sides and 8 % above and below: 5.76 and 3.84 pixels in a 48
    // pixel icon.
    const QRectF inner = full.adjusted(s * 0.12, s * 0.08, -s * 0.12, -s * 0.08);
    switch (glyph) {
    case Glyph::OpenFile:
    case Glyph::TextFile:
    case Glyph::Page:
        drawSheet(p, inner);
        break;
    case Glyph::OpenFolder: {
        p.setPen(QPen(kFolder.darker(150), s / 16.0));
        p.setBrush(kFolder);
        QPainterPath path;
        path.moveTo(s * 0.08, s * 0.25);
        path.lineTo(s * 0.38, s * 0.25);
        path.lineTo(s * 0.46, s * 0.34);
        path.lineTo(s * 0.92, s * 0.34);
        path.lineTo(s * 0.92, s * 0.84);
        path.lineTo(s * 0.08, s * 0.84);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::SaveAsPicture: {
        p.setPen(QPen(kInk, s / 14.0));
        p.setBrush(QColor(0xcf, 0xe6, 0xf5));
        p.drawRect(inner);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4f, 0x9a, 0x4f));
        QPolygonF hill;
        // The outline starts and ends in the frame's lower corners, so the hill closes along the
        // bottom edge and is painted over the inner half of the border there.
        hill << QPointF(inner.left(), inner.bottom()) << QPointF(inner.left() + inner.width() * 0.4, inner.top() + inner.height() * 0.45)
             << QPointF(inner.left() + inner.width() * 0.65, inner.top() + inner.height() * 0.7) << QPointF(inner.right(), inner.top() + inner.height() * 0.5)
             << QPointF(inner.right(), inner.bottom());
        p.drawPolygon(hill);
        p.setBrush(QColor(0xf0, 0xc0, 0x30));
        // The missing pen still holds from the hill, so the disc has no outline either.
        p.drawEllipse(QPointF(inner.right() - inner.width() * 0.25, inner.top() + inner.height() * 0.25), s * 0.08, s * 0.08);
        break;
    }
    case Glyph::Font: {
        QFont f;
        // The size is cut to whole pixels: a 16 pixel icon gets a letter size of 12, from 12.8.
        f.setPixelSize(int(s * 0.8));
        f.setBold(true);
        f.setFamily(QStringLiteral("serif"));
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(full, Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Glyph::LineSpace:
        p.setPen(QPen(kInk, s / 10.0));
        for (int i = 0; i < 3; ++i) {
            const qreal y = s * (0.25 + 0.25 * i);
            p.drawLine(QPointF(s * 0.38, y), QPointF(s * 0.9, y));
        }
        // The left strip is split into an upper and a lower half with one arrow in each, pointing
        // apart. It ends at 0.32, clear of the lines that begin at 0.38.
        drawArrow(p, QRectF(0, 0, s * 0.32, s * 0.5), true, false);
        drawArrow(p, QRectF(0, s * 0.5, s * 0.32, s * 0.5), false, false);
        break;
    case Glyph::AutoScroll:
        drawSheet(p, QRectF(s * 0.08, s * 0.08, s * 0.55, s * 0.84));
        // The arrow's box reaches back over the sheet's right edge at 0.63, so the arrow is drawn
        // second to lie on top.
        drawArrow(p, QRectF(s * 0.55, s * 0.2, s * 0.42, s * 0.7), false, false);
        break;
    case Glyph::FirstPage:
        drawArrow(p, inner, true, true);
        break;
    case Glyph::PreviousPage:
        drawArrow(p, inner, true, false);
        break;
    case Glyph::NextPage:
        drawArrow(p, inner, false, false);
        break;
    case Glyph::LastPage:
        drawArrow(p, inner, false, true);
        break;
    case Glyph::SetMark:
        drawSheet(p, inner);
        // The ribbon starts at the icon's very top, above the sheet's edge at 0.08, and so seems
        // to hang over it.
        drawRibbon(p, QRectF(s * 0.52, 0, s * 0.3, s * 0.55));
        break;
    case Glyph::GoToMark:
        drawRibbon(p, QRectF(s * 0.1, s * 0.05, s * 0.32, s * 0.8));
        drawArrow(p, QRectF(s * 0.45, s * 0.2, s * 0.5, s * 0.6), false, false);
        break;
    case Glyph::HomePage: {
        p.setPen(QPen(kInk, s / 14.0));
        p.setBrush(kPaper);
        QPolygonF house;
        // Roof and walls are one outline, which keeps a line from showing between them; the eaves
        // at 0.08 and 0.92 stand out past the walls at 0.2 and 0.8.
        house << QPointF(s * 0.5, s * 0.1) << QPointF(s * 0.92, s * 0.48) << QPointF(s * 0.8, s * 0.48) << QPointF(s * 0.8, s * 0.9)
              << QPointF(s * 0.2, s * 0.9) << QPointF(s * 0.2, s * 0.48) << QPointF(s * 0.08, s * 0.48);
        p.drawPolygon(house);
        break;
    }
    case Glyph::AppIcon: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3b, 0x6e, 0x8f));
        p.drawRoundedRect(full.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), s * 0.18, s * 0.18);
        drawSheet(p, QRectF(s * 0.2, s * 0.16, s * 0.6, s * 0.7));
        drawRibbon(p, QRectF(s * 0.56, s * 0.1, s * 0.16, s * 0.36));
        break;
    }
    }
}
} // namespace

QPixmap pixmap(Glyph glyph, int size)
{
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels until it is filled, and the parts no shape covers must
    // stay see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlyph(p, glyph, size);
    return pm;
}

QIcon icon(Glyph glyph)
{
    QIcon result;
    // Each size is drawn afresh rather than scaled from one pixmap, so line widths follow the
    // size.
    for (int size : {16, 24, 32, 48})
        result.addPixmap(pixmap(glyph, size));
    return result;
}
} // namespace IconFactory
