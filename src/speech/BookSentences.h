#pragma once

#include "speech/SentenceSplitter.h"
#include "text/DisplayLines.h"

#include <QList>
#include <QString>
#include <optional>

class PageModel;
class ShownText;

// A sentence of the open book: where its bytes lie in its source line, and its text as the pages
// show it (after a script conversion, the converted text).
struct SpokenSentence
{
    int sourceLine = 0;
    int from = 0; // bytes [from, to) of the source line
    int to = 0;
    QString text;

    bool operator==(const SpokenSentence &other) const = default;
};

// The book's sentences in reading order, cut line by line (the last line's cuts are kept, so
// stepping through a long line cuts it once).
class BookSentences final
{
public:
    BookSentences(const PageModel &pages, const ShownText &shown);

    // The first sentence that ends after place (the one holding it, else the next); none past the
    // book's last sentence.
    std::optional<SpokenSentence> at(LinePosition place) const;
    // The sentence after one.
    std::optional<SpokenSentence> after(const SpokenSentence &sentence) const;
    // The sentences that start on page (0-based).
    QList<SpokenSentence> ofPage(int page) const;
    // The page (0-based) a sentence starts on.
    int pageOf(const SpokenSentence &sentence) const;

private:
    const QList<SentenceSplitter::Span> &spansOf(int sourceLine) const;
    SpokenSentence make(int sourceLine, const SentenceSplitter::Span &span) const;

    const PageModel &m_pages;
    const ShownText &m_shown;
    mutable int m_cachedLine = -1;
    mutable const void *m_cachedText = nullptr;
    mutable QList<SentenceSplitter::Span> m_cached;
};
