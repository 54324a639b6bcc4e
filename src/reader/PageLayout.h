#pragma once

#include <QList>
#include <QRect>

class PageLook;
class PageModel;

// Where the text of a page lies: line n of a page sits at the page's left margin, n line advances
// below its top margin. The painter, the overlays and whoever brings a line into view all ask here.
class PageLayout final
{
public:
    PageLayout(const PageModel &pages, const PageLook &look);

    // The top of display line n on a page whose text starts at top, for lines of textHeight
    // pixels with lineSpacing between them (what the painter draws from, without a page model).
    static int lineTop(int top, int line, int textHeight, int lineSpacing)
    {
        return top + line * (textHeight + lineSpacing);
    }

    const PageModel &pages() const
    {
        return m_pages;
    }
    const PageLook &look() const
    {
        return m_look;
    }
    // One display line with its spacing.
    int lineAdvance() const;
    // Display line n of page: its text cell, the text width wide and the text height tall, in the
    // page's coordinates.
    QRect lineRect(int page, int line) const;
    // The display line of page that y (page coordinates) stands on or above: the first whose text
    // cell reaches below y, the last line when none does; -1 for a page without lines.
    int lineAt(int page, int y) const;
    // The boxes on page of the bytes [from, to) of source line sourceLine, one per display line
    // they fall on, measured in the characters the page shows (so a line shown in the other script
    // is boxed where it shows). None when the page holds none of them.
    QList<QRect> spanRects(int page, int sourceLine, int from, int to) const;

private:
    const PageModel &m_pages;
    const PageLook &m_look;
};
