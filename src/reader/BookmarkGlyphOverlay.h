#pragma once

#include "reader/PageOverlay.h"

// The bookmark glyph in the corner of a bookmarked page, when the look shows marks in pages.
class BookmarkGlyphOverlay final : public PageOverlay
{
public:
    void paint(QPainter &painter, int page, const PageLayout &layout) const override;
};
