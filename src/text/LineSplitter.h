#pragma once

#include <QtGlobal>
#include <vector>

class DisplayLines;

// The line rule for code page 936 text, taken a stretch at a time while the text is still being
// converted: CR, LF or CR LF end a line (LF CR is two breaks), a break at the very end adds no empty
// line, a NUL ends the text. A line longer than longestLine is cut where a display line ends, so its
// display lines stay what they were. Code page 936 trail bytes never take the values CR or LF, so
// the raw bytes split safely.
class LineSplitter
{
public:
    // expectedBytes sizes the tables; with displayLines every line is also wrapped and counted.
    LineSplitter(qsizetype expectedBytes, DisplayLines *displayLines, qsizetype longestLine);

    // Takes the lines of base[0, length) not taken yet whose end is known. With last, the text ends
    // at length and every line is taken. base must hold what earlier calls were given, unchanged.
    void split(const char *base, qsizetype length, bool last);
    // Where the text ended: after its last line and that line's break, or at its NUL.
    qsizetype textEnd() const
    {
        return m_lineStart;
    }
    // The bounds of the first lines taken, those that start in the first bytes, and the one after.
    std::vector<qsizetype> firstBounds(qsizetype bytes) const;
    // The bounds of every line taken, and the last one (see DecodedText); the splitter is then empty.
    std::vector<qsizetype> takeBounds();
    // The bounds of the lines taken since the last call, without the last one (endBound()): the
    // lines go on being numbered from where they were, so the tables can be handed out as they grow.
    std::vector<qsizetype> takeBoundsSoFar();
    // The bound after the last line taken.
    qsizetype endBound() const;
    // Lines taken so far, those handed out included.
    qsizetype lineCount() const
    {
        return m_handedOut + qsizetype(m_bounds.size());
    }

private:
    std::vector<qsizetype> m_bounds;
    qsizetype m_handedOut = 0; // lines handed out by takeBoundsSoFar, before m_bounds[0]
    DisplayLines *m_displayLines;
    qsizetype m_longestLine;
    qsizetype m_lineStart = 0; // where the next line starts
    qsizetype m_scanned = 0;   // how far the line at m_lineStart is known to hold no break
    qsizetype m_lastBreak = 0; // the length of the break that ended the previous line
    bool m_ended = false;      // a NUL ended the text
};
