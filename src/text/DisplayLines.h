#pragma once

#include "text/LineWrapper.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Where a display line comes from: byte offset within its source line, and that line's index.
struct LinePosition
{
    std::int32_t Offset = 0;
    std::int32_t SourceLine = 0;
    bool operator==(const LinePosition &) const = default;
};

// The display lines of a book and its character count, built a source line at a time, in order:
// the decoder hands each line over as it finds it, while the line is still in the processor's
// cache, so splitting, counting and wrapping read the book once.
class DisplayLines
{
public:
    // Keeps the position of every keepEvery-th display line (the first of each page when it is
    // the lines a page holds), counting them all.
    explicit DisplayLines(WrapRules rules = {}, int keepEvery = 1) : m_rules(rules), m_keepEvery(std::max(1, keepEvery))
    {
    }
    int keepEvery() const
    {
        return m_keepEvery;
    }
    // Display lines of every source line added.
    std::int64_t lineCount() const
    {
        return m_lineCount;
    }

    const WrapRules &rules() const
    {
        return m_rules;
    }
    // Room for the display lines of a text of textBytes bytes in usual lines (it grows beyond):
    // one reservation avoids the copies of a growing table, and pages never written cost nothing.
    void reserve(std::int64_t textBytes);
    // Source line k (the next one); its pieces by the rules are appended.
    void addLine(int k, QByteArrayView line);
    void release();

    const std::vector<LinePosition> &positions() const
    {
        return m_pos;
    }
    std::vector<LinePosition> &positions()
    {
        return m_pos;
    }
    // The lines kept since the last call; counting goes on as before.
    std::vector<LinePosition> takePositions()
    {
        std::vector<LinePosition> taken = std::exchange(m_pos, {});
        m_pos.reserve(taken.size());
        return taken;
    }
    // Characters of every source line added (a four-byte character one), line breaks not counted.
    std::int64_t totalChars() const
    {
        return m_totalChars;
    }
    int sourceLines() const
    {
        return m_sourceLines;
    }

private:
    // The same by the plain wrap and count, a character at a time.
    void addLineByRules(int k, QByteArrayView line);
    void keep(LinePosition position)
    {
        ++m_lineCount;
        if (m_untilKept-- == 0) {
            m_pos.push_back(position);
            m_untilKept = m_keepEvery - 1;
        }
    }

    WrapRules m_rules;
    int m_keepEvery = 1;
    int m_untilKept = 0; // lines to count before the next one kept
    std::int64_t m_lineCount = 0;
    std::vector<LinePosition> m_pos; // the lines kept
    std::int64_t m_totalChars = 0;
    int m_sourceLines = 0;
};
