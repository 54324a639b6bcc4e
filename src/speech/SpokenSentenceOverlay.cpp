/*
 * Asks the reader for its current sentence at each paint and fills the boxes the page layout gives
 * for it, so no position is kept here to go stale.
 */
#include "speech/SpokenSentenceOverlay.h"

#include "reader/PageLayout.h"
#include "speech/SpeechReader.h"

#include <QColor>
#include <QPainter>

namespace {
const QColor kSentenceColor(70, 150, 255, 80);
}

// Only a reference is kept: the reader must outlive the overlay.
SpokenSentenceOverlay::SpokenSentenceOverlay(const SpeechReader &reader) : m_reader(reader) {}

QList<QRect> SpokenSentenceOverlay::sentenceRects(const SpeechReader &reader, int page, const PageLayout &layout)
{
    const std::optional<SpokenSentence> &s = reader.current();
    if (!s)
        return {};
    return layout.spanRects(page, s->sourceLine, s->from, s->to);
}

void SpokenSentenceOverlay::paint(QPainter &painter, int page, const PageLayout &layout) const
{
    for (const QRect &r : sentenceRects(m_reader, page, layout))
        painter.fillRect(r, kSentenceColor);
}
