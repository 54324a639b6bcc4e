/*
 * Takes the hit being shown from the search session, asks the page layout which boxes its bytes
 * cover on a page, and fills those boxes.
 */
#include "navigation/SearchHitOverlay.h"

#include "navigation/SearchSession.h"
#include "reader/PageLayout.h"

#include <QColor>
#include <QPainter>

namespace {
const QColor kMarkColor(255, 150, 0, 110);
}

SearchHitOverlay::SearchHitOverlay(const SearchSession &search) : m_search(search) {}

QList<QRect> SearchHitOverlay::hitRects(const SearchSession &search, int page, const PageLayout &layout)
{
    // Tested first because shownHit() still returns the last hit after the current one has been
    // cleared.
    if (search.currentHit() < 0)
        return {};
    const TextHit hit = search.shownHit();
    return layout.spanRects(page, hit.sourceLine, hit.offset, hit.offset + hit.length);
}

void SearchHitOverlay::paint(QPainter &painter, int page, const PageLayout &layout) const
{
    for (const QRect &r : hitRects(m_search, page, layout))
        painter.fillRect(r, kMarkColor);
}
