#pragma once

class PageLayout;
class QPainter;

// Something drawn over a page surface after the page itself (a bookmark glyph, a search hit, the
// sentence read aloud), never over an exported picture. painter draws in the page's coordinates.
class PageOverlay
{
public:
    virtual ~PageOverlay() = default;
    virtual void paint(QPainter &painter, int page, const PageLayout &layout) const = 0;
};
