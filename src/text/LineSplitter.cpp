#include "text/LineSplitter.h"

#include "text/DisplayLines.h"
#include "text/LineWrapper.h"
#include "text/TextDecoder.h"

#include <QByteArrayView>
#include <algorithm>
#include <limits>
#include <new>
#include <utility>

LineSplitter::LineSplitter(qsizetype expectedBytes, DisplayLines *displayLines, qsizetype longestLine)
    : m_displayLines(displayLines), m_longestLine(longestLine)
{
    m_bounds.reserve(size_t(expectedBytes / 64 + 2));
    if (displayLines)
        displayLines->reserve(expectedBytes);
}

void LineSplitter::split(const char *base, qsizetype length, bool last)
{
    if (m_ended)
        return;
    const char *r = base + m_lineStart;
    const char *const end = base + length;
    while (r < end && *r != 0) {
        // A line cut short by the end of what is given is looked at again from where its search
        // stopped, so a line of a gigabyte is read once however many stretches it spans.
        const char *brk = findLineBreak(base + std::max<qsizetype>(m_scanned, r - base), end);
        if (!last && (brk == end || (*brk == '\r' && brk + 1 == end))) {
            m_scanned = brk - base; // a CR last may be the start of CR LF
            break;
        }
        const size_t first = m_bounds.size();
        m_bounds.push_back(DecodedText::bound(r - base, m_lastBreak));
        if (brk - r > m_longestLine) {
            qsizetype from = 0;
            wrapLineRanges(QByteArrayView(r, brk - r), kDisplayLineBytes, [&](qsizetype offset, qsizetype length) {
                if (offset + length - from > m_longestLine) {
                    from = offset;
                    m_bounds.push_back(DecodedText::bound(r - base + offset, 0));
                }
            });
        }
        // Line numbers are 32-bit: a book of more lines is more than the reader can hold.
        if (lineCount() >= std::numeric_limits<int>::max())
            throw std::bad_alloc();
        if (m_displayLines) {
            for (size_t k = first; k < m_bounds.size(); ++k) {
                const qsizetype start = DecodedText::boundStart(m_bounds[k]);
                const qsizetype lineEnd =
                    k + 1 < m_bounds.size() ? DecodedText::boundStart(m_bounds[k + 1]) : brk - base;
                m_displayLines->addLine(int(m_handedOut + qsizetype(k)), QByteArrayView(base + start, lineEnd - start));
            }
        }
        r = brk;
        m_lastBreak = 0;
        if (r < end && *r != 0)
            m_lastBreak = (*r == '\r' && r + 1 < end && r[1] == '\n') ? 2 : 1;
        r += m_lastBreak;
        m_lineStart = r - base;
    }
    if (r < end && *r == 0)
        m_ended = true;
}

std::vector<qsizetype> LineSplitter::firstBounds(qsizetype bytes) const
{
    std::vector<qsizetype> first;
    size_t k = 0;
    while (k < m_bounds.size() && DecodedText::boundStart(m_bounds[k]) < bytes)
        first.push_back(m_bounds[k++]);
    if (!first.empty())
        first.push_back(k < m_bounds.size() ? m_bounds[k] : DecodedText::bound(m_lineStart, m_lastBreak));
    return first;
}

std::vector<qsizetype> LineSplitter::takeBoundsSoFar()
{
    m_handedOut += qsizetype(m_bounds.size());
    std::vector<qsizetype> taken = std::exchange(m_bounds, {});
    // The next stretch grows a table of its own, about as long as this one.
    m_bounds.reserve(taken.size());
    return taken;
}

qsizetype LineSplitter::endBound() const
{
    return DecodedText::bound(m_lineStart, m_lastBreak);
}

std::vector<qsizetype> LineSplitter::takeBounds()
{
    if (!m_bounds.empty())
        m_bounds.push_back(DecodedText::bound(m_lineStart, m_lastBreak));
    return std::exchange(m_bounds, {});
}
