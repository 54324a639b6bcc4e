/*
 * Turns a face and a point size into the pixel measures of a full display line, and into the font
 * that line is drawn in. Measuring and drawing both start from regularFont, so they agree on the
 * pixel size.
 */
#include "settings/TextFont.h"

#include "platform/FontSupport.h"

#include <QFontMetrics>

namespace FontMeasure {

QString measureString()
{
    return QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
}

QString measureString(int columns)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    QString text;
    // Two columns make one numeral, so 5 columns give "一二" and a space, and 0 gives an empty
    // string.
    for (int i = 0; i < columns / 2; ++i)
        text += numerals[i % numerals.size()];
    if (columns % 2)
        text += u' ';
    return text;
}

QFont regularFont(const QString &family, int points)
{
    QFont font(family);
    // A size of 0 or below (hand-edited settings) still needs a drawable font.
    font.setPixelSize(qMax(1, FontSupport::pointsToPixels(points)));
    return font;
}

QSize measure(const QString &family, int points, const QString &text)
{
    const QFontMetrics metrics(regularFont(family, points));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void measureLineFont(TextFont &font)
{
    // The default is stored in the font, so callers find 80 there afterwards.
    if (font.LineBytes <= 0)
        font.LineBytes = 80;
    const QSize size = measure(font.Name, font.Size, measureString(font.LineBytes));
    font.TextWidth = size.width();
    font.TextHeight = size.height();
}

void prepareTextFont(TextFont &font)
{
    // The face is settled before measuring; otherwise the metrics would belong to a font that is
    // not used.
    if (!FontSupport::fontInstalled(font.Name))
        font.Name = QStringLiteral("宋体");
    font.LineBytes = 80;
    measureLineFont(font);
}

QFont drawingFont(const TextFont &font, bool smooth)
{
    QFont f = regularFont(font.Name, font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    f.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

} // namespace FontMeasure
