#pragma once

#include "text/LineWrapper.h"

#include <QByteArrayView>
#include <cstdint>
#include <vector>

// Where a display line comes from: byte offset within its source line, and that line's index.
struct LinePosition
{
    std::int32_t Offset = 0;
    std::int32_t SourceLine = 0;
};

// The display lines of a book and its character count, built a source line at a time, in order:
// the decoder hands each line over as it finds it, while the line is still in the processor's
// cache, so splitting, counting and wrapping read the book once.
class DisplayLines
{
public:
    explicit DisplayLines(WrapRules rules = {}) : m_rules(rules) {}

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

    WrapRules m_rules;
    std::vector<LinePosition> m_pos;
    std::int64_t m_totalChars = 0;
    int m_sourceLines = 0;
};
