#pragma once

#include <QImage>
#include <QRgb>
#include <QStringList>

class PageModel;
class QPainter;
struct TextFont;
struct PageSheet;

// What the painter needs of one laid-out page, so it does not depend on the page model.
struct PageDrawInput
{
    int pageIndex = 0; // 0-based; the page number drawn is pageIndex + 1
    int width = 0;     // W: the sheet plus the 5-pixel shadow band
    int height = 0;    // H
    int top = 92;      // T
    int bottom = 92;   // B
    int left = 60;     // L
    bool bookmarked = false;
    QStringList lines; // display lines, already decoded
};

// The input of page (0-based) as the page model holds it now, its lines decoded.
PageDrawInput pageDrawInput(const PageModel &pages, int page);

// Draws the whole page into canvas, which the caller has filled with the view colour: the sheet
// (plain or PageBitmap), the bookmark glyph when withMark, showMarkInPage and the page's mark all
// hold, the drop shadow when withShadow, the two rules, the title, the page number and the lines.
// A page surface asks for the glyph and the shadow; a picture export draws a (W-5) x (H-5) canvas
// without either. Coordinates are logical pixels; a canvas with a device pixel ratio is scaled.
void paintPage(QImage &canvas, const PageDrawInput &page, const PageSheet &pageMsg, const TextFont &textFont,
               bool showMarkInPage, bool smoothFont, bool withMark, bool withShadow);

// The bookmark glyph of the sheet in the corner of a page, when the sheet has one.
void drawMarkGlyph(QPainter &painter, const PageSheet &pageMsg);

// Blends a soft shadow of depth one-pixel rings along the right and bottom edges of the rectangle
// (x1, y1)-(x2, y2), x2 and y2 exclusive, each pixel mixed with BlendColor at falling opacity.
void drawShadow(QImage &canvas, int x1, int y1, int x2, int y2, int depth, QRgb color);

// c1 laid over c2 at opacity 0..255: each channel round(c1 * f + c2 * (1 - f)), f = opacity / 255
// in single precision, halves rounded to even.
QRgb blendColor(QRgb c1, QRgb c2, int opacity);
