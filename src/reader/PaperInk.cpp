/*
 * Reduces a page sheet to one colour and chooses a readable ink for a paper colour. sheetColor
 * averages the sheet's picture if it uses one, and furnitureInk tests black through contrastRatio,
 * which builds on relativeLuminance. The mean is cached in unlocked statics, so sheetColor must
 * stay on one thread.
 */
#include "reader/PaperInk.h"

#include "platform/WinColor.h"
#include "settings/PageSheet.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace PaperInk {
namespace {

// Undoes the sRGB curve for a channel of 0 to 255; 128 gives about 0.216, not one half.
double linearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor meanColor(const QImage &image)
{
    // Every other pixel in both directions is plenty for a mean, and a page sheet is large.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    quint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < rgb.height(); y += 2) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2) {
            r += quint64(qRed(row[x]));
            g += quint64(qGreen(row[x]));
            b += quint64(qBlue(row[x]));
            ++n;
        }
    }
    // An image without pixels would otherwise divide by zero.
    if (n == 0)
        return Qt::white;
    return QColor(int(r / n), int(g / n), int(b / n));
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linearChannel(c.red()) + 0.7152 * linearChannel(c.green()) + 0.0722 * linearChannel(c.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor furnitureInk(const QColor &paper, const QColor &text)
{
    // Black has luminance 0, so this asks whether the paper's is below 0.10. Grey 80 has about
    // 0.08, a ratio of 2.6, and takes the text colour.
    return contrastRatio(Qt::black, paper) < 3.0 ? text : QColor(Qt::black);
}

QColor sheetColor(const PageSheet &pageMsg)
{
    if (!pageMsg.UseBg || pageMsg.PageBitmap.isNull())
        return colorFromInt(pageMsg.PageColor);
    // Pages are painted one after another on the user-interface thread with the same picture.
    static qint64 cachedKey = -1;
    static QColor cached;
    // Only the last picture is remembered; changing its pixels changes the key.
    if (pageMsg.PageBitmap.cacheKey() != cachedKey) {
        cached = meanColor(pageMsg.PageBitmap);
        cachedKey = pageMsg.PageBitmap.cacheKey();
    }
    return cached;
}

} // namespace PaperInk
