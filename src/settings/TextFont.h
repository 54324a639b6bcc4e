#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// The font and metrics of one line class. Every display line is of class 1, the text font.
struct TextFont
{
    QString Name;
    int Size = 0;  // points
    int Color = 0; // red in the lowest byte
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int LineBytes = 0;  // columns of a display line: 80 once loaded, the page view's when fitted
    int TextWidth = 0;  // width of one full display line (MeasureString at 80 columns)
    int TextHeight = 0; // height of MeasureString: the line height
};

namespace FontMeasure {

// The ten numerals 一 to 十 four times: 40 double-byte characters, 80 bytes, one full line.
QString measureString();
// The numerals 一 to 十 over and over for a line of columns (a space for an odd last column):
// measureString() for 80.
QString measureString(int columns);

// The regular style of a face at a point size, sized in pixels at 96 dpi so page geometry does
// not depend on the screen. Measuring always uses it; style flags never change a measure.
QFont regularFont(const QString &family, int points);

// Width (horizontal advance) and height of text in the regular style of family at points.
QSize measure(const QString &family, int points, const QString &text);

// Sets TextWidth and TextHeight of the font from the measure string of its LineBytes (80 when not
// set) in its Name and Size.
void measureLineFont(TextFont &font);

// Readies a text font read from the settings: a face that is not installed becomes "宋体",
// LineBytes becomes 80 and the font is measured.
void prepareTextFont(TextFont &font);

// The font lines of this class are drawn in: the regular font with the style flags, anti-aliased
// or with hard edges.
QFont drawingFont(const TextFont &font, bool smooth);

} // namespace FontMeasure
