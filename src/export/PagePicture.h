#pragma once

#include <QImage>

class PageModel;
class ShownText;
struct TextFont;
struct PageSheet;

// The picture of a saved page, shared by the save-as-pictures dialog and the companion.
namespace PagePicture {

// Page (0-based) drawn as the page view draws its sheet, without the bookmark glyph and without
// the shadow, on a (W - 5) x (H - 5) canvas, with the lines as the model holds them now. Null for
// a page that does not exist or a canvas that cannot be allocated.
QImage draw(const PageModel &pages, int page, const PageSheet &pageMsg, const TextFont &textFont, bool smoothFont);
// The same with the page's lines as shown: in the script the book is shown in, also for a page
// never drawn on screen.
QImage draw(const ShownText &shown, int page, const PageSheet &pageMsg, const TextFont &textFont, bool smoothFont);

} // namespace PagePicture
