#pragma once

#include <QColor>

struct PageSheet;

// The ink of the page furniture (the header's title, its two rules and the page number). It is
// black as on paper, unless black would be hard to read on the sheet: then the text colour, which
// the reader chose to read on it.
namespace PaperInk {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white), as WCAG 2 defines it.
double relativeLuminance(const QColor &color);
// Contrast ratio of two colours, 1 to 21, as WCAG 2 defines it.
double contrastRatio(const QColor &a, const QColor &b);

// Black when it reaches 3:1 against paper, the text colour otherwise.
QColor furnitureInk(const QColor &paper, const QColor &text);

// The colour the sheet shows: the page colour, or the mean colour of the sheet picture when pages
// use one (worked out once per picture).
QColor sheetColor(const PageSheet &pageMsg);

} // namespace PaperInk
