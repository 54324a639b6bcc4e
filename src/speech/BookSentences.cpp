/*
 * Walks the book sentence by sentence for speech, across source lines and pages. at() finds the
 * sentence at a place, after() steps on by asking at() for the end of the last one, and ofPage()
 * repeats that step until the page changes. All of them split lines through spansOf, which
 * remembers the latest line.
 */
#include "speech/BookSentences.h"

#include "platform/Cp936Codec.h"
#include "reader/ShownText.h"
#include "text/PageModel.h"

BookSentences::BookSentences(const PageModel &pages, const ShownText &shown) : m_pages(pages), m_shown(shown) {}

const QList<SentenceSplitter::Span> &BookSentences::spansOf(int sourceLine) const
{
    const QByteArrayView line = m_pages.text().line(sourceLine);
    // The text's address is compared too, so the same line number in another text is split afresh.
    // The returned list holds only until a different line is asked for.
    if (sourceLine != m_cachedLine || line.data() != m_cachedText) {
        m_cached = SentenceSplitter::split(line);
        m_cachedLine = sourceLine;
        m_cachedText = line.data();
    }
    return m_cached;
}

SpokenSentence BookSentences::make(int sourceLine, const SentenceSplitter::Span &span) const
{
    const QByteArrayView bytes = m_pages.text().line(sourceLine).sliced(span.from, span.to - span.from);
    // What the pages show: the converted text after 简体转繁体 and back.
    return {sourceLine, span.from, span.to, m_shown.caption(Cp936::toUnicode(bytes))};
}

std::optional<SpokenSentence> BookSentences::at(LinePosition place) const
{
    const int lines = m_pages.sourceLineCount();
    for (int k = std::max(0, int(place.SourceLine)); k < lines; ++k) {
        for (const SentenceSplitter::Span &span : spansOf(k)) {
            // The end is exclusive: with spans 0-10 and 10-24, offset 10 gives the second. On
            // later lines the offset no longer counts, so their first span is taken.
            if (k > place.SourceLine || span.to > place.Offset)
                return make(k, span);
        }
    }
    return std::nullopt;
}

std::optional<SpokenSentence> BookSentences::after(const SpokenSentence &sentence) const
{
    return at(LinePosition{sentence.to, sentence.sourceLine});
}

QList<SpokenSentence> BookSentences::ofPage(int page) const
{
    QList<SpokenSentence> out;
    if (page < 0 || page >= m_pages.pageCount())
        return out;
    const LinePosition start = m_pages.pageStart(page);
    // A sentence that began on the page before belongs to it: start after its end.
    std::optional<SpokenSentence> s = at(start);
    while (s && pageOf(*s) < page)
        s = after(*s);
    for (; s && pageOf(*s) == page; s = after(*s))
        out.append(*s);
    return out;
}

int BookSentences::pageOf(const SpokenSentence &sentence) const
{
    // A sentence counts for the page where it begins, even if it runs onto the next.
    return m_pages.pageAt(LinePosition{sentence.from, sentence.sourceLine});
}
