/*
 * Draws the mark glyph on the look's sheet when marks are shown and the page model has the page
 * bookmarked.
 */
#include "reader/BookmarkGlyphOverlay.h"

#include "reader/PageLayout.h"
#include "reader/PageLook.h"
#include "reader/PagePainter.h"
#include "text/PageModel.h"

void BookmarkGlyphOverlay::paint(QPainter &painter, int page, const PageLayout &layout) const
{
    const PageLook &look = layout.look();
    if (look.showMarks() && layout.pages().bookmarked(page))
        drawMarkGlyph(painter, look.sheet());
}
