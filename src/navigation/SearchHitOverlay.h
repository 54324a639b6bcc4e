#pragma once

#include "reader/PageOverlay.h"

#include <QList>
#include <QRect>

class SearchSession;

// The hit being shown, marked by a translucent box over each display line it falls on.
class SearchHitOverlay final : public PageOverlay
{
public:
    explicit SearchHitOverlay(const SearchSession &search);

    void paint(QPainter &painter, int page, const PageLayout &layout) const override;
    // The boxes on page of the hit being shown, in page coordinates; none when no hit is shown.
    static QList<QRect> hitRects(const SearchSession &search, int page, const PageLayout &layout);

private:
    const SearchSession &m_search;
};
