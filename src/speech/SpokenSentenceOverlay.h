#pragma once

#include "reader/PageOverlay.h"

#include <QList>
#include <QRect>

class SpeechReader;

// The sentence being read aloud, underlaid with a translucent band over each display line it
// falls on (paused too); nothing while reading is stopped.
class SpokenSentenceOverlay final : public PageOverlay
{
public:
    explicit SpokenSentenceOverlay(const SpeechReader &reader);

    void paint(QPainter &painter, int page, const PageLayout &layout) const override;
    // The boxes on page of the sentence being spoken, in page coordinates.
    static QList<QRect> sentenceRects(const SpeechReader &reader, int page, const PageLayout &layout);

private:
    const SpeechReader &m_reader;
};
