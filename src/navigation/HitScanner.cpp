/*
 * Finds the hits of several patterns by running a separate search for each, its lane, and merging
 * the lanes by position. next() lets each lane without a waiting hit scan as far as the limit,
 * then gives the earliest hit. All progress lives in the caller's Point and none in the scanner,
 * so a copied Point resumes on its own. Lanes and patterns are matched by index, so a Point must
 * come from start() of a scanner with the same patterns.
 */
#include "navigation/HitScanner.h"

#include "platform/BookTextCodec.h"
#include "text/TextDecoder.h"

#include <algorithm>

namespace {
inline bool isAsciiLetter(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
} // namespace

HitScanner::HitScanner(const DecodedText &text, const std::vector<SearchPattern> &patterns)
    : m_text(text), m_bytes(reinterpret_cast<const unsigned char *>(text.bytes().constData())),
      m_size(text.bytes().size()), m_lines(text.lineCount())
{
    for (const SearchPattern &pattern : patterns) {
        Pattern p{pattern, {}};
        const qsizetype m = pattern.bytes().size();
        const auto *q = reinterpret_cast<const unsigned char *>(pattern.bytes().constData());
        // Horspool over byte sets: a folding position stands for both cases of its letter.
        p.shift.fill(m);
        // The last byte is left out, as its shift would be 0 and the scan would stand still. For
        // "abc" the shifts are a 2, b 1 and any other byte 3; a later occurrence overwrites an
        // earlier one, so the smallest shift wins.
        for (qsizetype j = 0; j + 1 < m; ++j) {
            p.shift[q[j]] = m - 1 - j;
            if (pattern.folds(j))
                p.shift[q[j] & ~0x20] = m - 1 - j;
        }
        m_patterns.push_back(std::move(p));
    }
}

HitScanner::Point HitScanner::start() const
{
    Point point;
    point.m_lanes.resize(qsizetype(m_patterns.size()));
    return point;
}

qsizetype HitScanner::placeOf(const TextHit &hit) const
{
    return placeOf(hit.sourceLine, hit.offset);
}

qsizetype HitScanner::placeOf(int line, int offset) const
{
    if (m_lines == 0)
        return 0;
    if (line >= m_lines)
        return m_size;
    return m_text.lineStart(line) + offset;
}

// Moves the lane on until it holds a hit starting before limit (true), or has passed limit or the end.
bool HitScanner::scan(const Pattern &p, Point::Lane &lane, qsizetype limit) const
{
    const unsigned char *t = m_bytes;
    const qsizetype n = m_size;
    const int lines = m_lines;
    const qsizetype m = p.pattern.bytes().size();
    const auto *q = reinterpret_cast<const unsigned char *>(p.pattern.bytes().constData());
    if (m == 0 || lines == 0)
        return false;
    auto same = [&](qsizetype at, qsizetype j) {
        const unsigned char b = t[at + j];
        return b == q[j] || (p.pattern.folds(j) && (b | 0x20) == q[j] && isAsciiLetter(b));
    };
    qsizetype pos = lane.pos;
    qsizetype known = lane.known;
    int k = lane.line;
    bool found = false;
    // A match needs m bytes, so n - m is the last place one can start; in a text shorter than the
    // pattern the loop does not run.
    const qsizetype end = std::min(limit, n - m + 1);
    const qsizetype *shift = p.shift.data();
    const unsigned char qLast = q[m - 1];
    const bool foldLast = p.pattern.folds(m - 1);
    while (pos < end) {
        // Most places are passed over on their last byte alone: a folding letter is held in lower case.
        const unsigned char last = t[pos + m - 1];
        if (last != qLast && !(foldLast && (last | 0x20) == qLast)) {
            pos += shift[last];
            continue;
        }
        bool match = true;
        for (qsizetype j = 0; match && j + 1 < m; ++j)
            match = same(pos, j);
        if (match) {
            // pos never moves back, so the line only walks forward from where the lane left it.
            while (k + 1 < lines && m_text.lineStart(k + 1) <= pos)
                ++k;
            const qsizetype start = m_text.lineStart(k);
            known = std::max(known, start);
            const bool boundary = BookText::startsCharacter(t, known, pos, n);
            if (boundary && pos + m <= start + m_text.lineLength(k)) {
                lane.ahead = true;
                lane.hit = {k, int(pos - start), int(m)};
                lane.hitAt = pos;
                known = pos + m;
                // Going on after the whole match keeps hits from overlapping: "aa" in "aaaa" is
                // found at 0 and 2.
                pos += m;
                found = true;
                break;
            }
            if (boundary)
                known = pos; // inside a character, the one before stays the last known
        }
        // A refused match moves on by the ordinary shift, since a real one may start inside it.
        pos += shift[last];
    }
    lane.pos = pos;
    lane.known = known;
    lane.line = k;
    return found;
}

std::optional<TextHit> HitScanner::next(Point &point, qsizetype limit) const
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < point.m_lanes.size(); ++i) {
        Point::Lane &lane = point.m_lanes[i];
        if (!lane.ahead)
            scan(m_patterns[size_t(i)], lane, limit);
        // A lane may still hold a hit from a call with a larger limit, so the limit is tested
        // again. The strict comparison lets the earlier pattern win a tie.
        if (lane.ahead && lane.hitAt < limit && (best < 0 || lane.hitAt < point.m_lanes[best].hitAt))
            best = i;
    }
    if (best < 0)
        return std::nullopt;
    const TextHit hit = point.m_lanes[best].hit;
    const qsizetype at = point.m_lanes[best].hitAt;
    // The other lanes' hits at this place go too, or the same place would be given twice.
    for (Point::Lane &lane : point.m_lanes) {
        if (lane.ahead && lane.hitAt == at)
            lane.ahead = false;
    }
    return hit;
}
