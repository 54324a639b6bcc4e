/*
 * Draws one page of the book into an image of its own. The page number and the size are checked
 * before anything is painted, and a null image is the sign of failure. The overload for ShownText
 * prepares the lines, then hands over to the first.
 */
#include "export/PagePicture.h"

#include "platform/WinColor.h"
#include "reader/PagePainter.h"
#include "reader/ShownText.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"
#include "text/PageModel.h"

namespace PagePicture {

QImage draw(const PageModel &pages, int page, const PageSheet &pageMsg, const TextFont &textFont, bool smoothFont)
{
    if (page < 0 || page >= pages.pageCount())
        return QImage();
    const PageDrawInput in = pageDrawInput(pages, page);

    // The canvas is 5 smaller each way, so a 605 x 805 sheet gives 600 x 800 and a side of 5 or
    // less leaves nothing to draw.
    if (in.width <= 5 || in.height <= 5)
        return QImage();
    QImage canvas(in.width - 5, in.height - 5, QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    canvas.fill(colorFromInt(pageMsg.PageColor));
    paintPage(canvas, in, pageMsg, textFont, false, smoothFont, false, false);
    return canvas;
}

QImage draw(const ShownText &shown, int page, const PageSheet &pageMsg, const TextFont &textFont, bool smoothFont)
{
    shown.showPage(page);
    return draw(shown.pages(), page, pageMsg, textFont, smoothFont);
}

} // namespace PagePicture
