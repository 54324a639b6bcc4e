#pragma once

#include "navigation/TextSearch.h"

#include <QVarLengthArray>
#include <array>
#include <optional>
#include <vector>

class DecodedText;

// A scan through a text for the hits of one or more patterns, in text order, that can pause at
// any byte and go on later from a copy of where it stood. Its hits are those of
// TextSearch::findAny: inside one source line, on character boundaries, a pattern's hits not
// overlapping, and where two patterns' hits start at the same place the first pattern's.
class HitScanner
{
public:
    // Where a scan stands: a few numbers for each pattern, copied freely and kept as bookmarks.
    class Point
    {
        friend class HitScanner;
        struct Lane
        {
            qsizetype pos = 0;   // where the pattern's scan goes on
            qsizetype known = 0; // a character boundary at or before pos
            int line = 0;        // the source line holding known
            bool ahead = false;  // a hit found and not yet given
            TextHit hit;
            qsizetype hitAt = 0;
        };
        QVarLengthArray<Lane, 3> m_lanes;
    };

    // text must outlive the scanner.
    HitScanner(const DecodedText &text, const std::vector<SearchPattern> &patterns);

    Point start() const;
    // The next hit starting before limit (a byte of the text), with point moved past it; nothing
    // when no hit starts before limit, point then standing at limit.
    std::optional<TextHit> next(Point &point, qsizetype limit) const;
    // Bytes of the text.
    qsizetype size() const
    {
        return m_size;
    }
    // The byte of the text a hit starts at.
    qsizetype placeOf(const TextHit &hit) const;
    qsizetype placeOf(int line, int offset) const;

private:
    struct Pattern
    {
        SearchPattern pattern;
        std::array<qsizetype, 256> shift{};
    };

    bool scan(const Pattern &p, Point::Lane &lane, qsizetype limit) const;

    const DecodedText &m_text;
    const unsigned char *m_bytes = nullptr;
    qsizetype m_size = 0;
    int m_lines = 0;
    std::vector<Pattern> m_patterns;
};
