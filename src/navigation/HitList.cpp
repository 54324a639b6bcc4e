#include "navigation/HitList.h"

#include "text/TextDecoder.h"

#include <algorithm>
#include <utility>

namespace {
// Bytes scanned between two looks at cancel.
constexpr qsizetype kStretch = 1 << 16;
// Work is counted in bytes scanned, a hit counting as this many: finding a hit again from a mark
// then takes about as long whether the hits lie close together or far apart.
constexpr qint64 kHitWork = 32;
constexpr qint64 kFirstStride = 1 << 16;
} // namespace

HitList::HitList(std::shared_ptr<const DecodedText> text, const std::vector<SearchPattern> &patterns,
                 const std::atomic<bool> *cancel, const Found &found)
    : m_text(std::move(text)), m_scanner(*m_text, patterns), m_stride(kFirstStride)
{
    std::vector<TextHit> stretch;
    HitScanner::Point point = m_scanner.start();
    m_marks.push_back({0, 0, point});
    for (qsizetype limit = 0; limit < m_scanner.size();) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
        const qsizetype from = limit;
        limit = std::min(m_scanner.size(), limit + kStretch);
        while (const std::optional<TextHit> hit = m_scanner.next(point, limit)) {
            if (m_count < kWindow)
                m_window.push_back(*hit);
            if (found && m_count < kMostFound)
                stretch.push_back(*hit);
            ++m_count;
            if ((m_sinceMark += kHitWork) >= m_stride)
                addMark(m_count, m_scanner.placeOf(*hit) + 1, point);
        }
        if ((m_sinceMark += limit - from) >= m_stride)
            addMark(m_count, limit, point);
        if (!stretch.empty())
            found(std::exchange(stretch, {}));
    }
    m_complete = true;
}

void HitList::addMark(qint64 index, qsizetype before, const HitScanner::Point &point)
{
    m_marks.push_back({index, before, point});
    m_sinceMark = 0;
    if (qsizetype(m_marks.size()) <= kMaxMarks)
        return;
    // Every other mark let go: the stretches between those left are at most twice as long.
    size_t kept = 0;
    for (size_t i = 0; i < m_marks.size(); i += 2)
        m_marks[kept++] = std::move(m_marks[i]);
    m_marks.resize(kept);
    m_stride *= 2;
}

void HitList::fillWindow(qint64 from)
{
    const auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), from,
                                       [](qint64 index, const Mark &m) { return index < m.index; }) -
                      1;
    HitScanner::Point point = mark->point;
    m_window.clear();
    m_windowStart = from;
    for (qint64 i = mark->index; i < m_count && qsizetype(m_window.size()) < kWindow; ++i) {
        const std::optional<TextHit> hit = m_scanner.next(point, m_scanner.size());
        if (!hit)
            break;
        if (i >= from)
            m_window.push_back(*hit);
    }
}

TextHit HitList::at(qint64 index)
{
    if (index < m_windowStart || index >= m_windowStart + qint64(m_window.size()))
        fillWindow(std::max<qint64>(0, index - kWindow / 2));
    return m_window[size_t(index - m_windowStart)];
}

qint64 HitList::firstFrom(int line, int offset)
{
    const qsizetype target = m_scanner.placeOf(line, offset);
    auto before = [&](const TextHit &hit, qsizetype place) { return m_scanner.placeOf(hit) < place; };
    // Within the window when a hit of it lies before the place, or it starts the list, and one at or
    // after it, or it ends the list.
    const qint64 windowEnd = m_windowStart + qint64(m_window.size());
    if (!m_window.empty() && (m_windowStart == 0 || before(m_window.front(), target)) &&
        (windowEnd == m_count || !before(m_window.back(), target))) {
        const auto it = std::lower_bound(m_window.begin(), m_window.end(), target, before);
        return m_windowStart + qint64(it - m_window.begin());
    }
    const auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), target,
                                       [](qsizetype place, const Mark &m) { return place < m.before; }) -
                      1;
    HitScanner::Point point = mark->point;
    qint64 index = mark->index;
    while (index < m_count) {
        const std::optional<TextHit> hit = m_scanner.next(point, m_scanner.size());
        if (!hit || !before(*hit, target))
            break;
        ++index;
    }
    return index;
}
