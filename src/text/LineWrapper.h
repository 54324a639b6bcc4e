#pragma once

#include "platform/BookTextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstring>
#include <type_traits>
#include <utility>

// The width of a display line in columns: bytes of code page 936 text.
constexpr int kDisplayLineBytes = 80;

// How source lines are cut into display lines: at most width columns each, and with avoidPunct
// the marks Chinese typesetting keeps off a line's edges kept off them.
struct WrapRules
{
    int width = kDisplayLineBytes;
    bool avoidPunct = false;

    bool operator==(const WrapRules &) const = default;
};

namespace LineWrap {

// The end of the display line that starts at offset start of a line of len bytes: as many whole
// characters as width columns hold (at least one). A byte alone is one column; a double-byte or
// four-byte character is two, so a piece of code page 936 text is at most width bytes.
inline qsizetype pieceEnd(const unsigned char *p, qsizetype start, qsizetype len, int width)
{
    qsizetype i = start;
    int columns = 0;
    while (i < len) {
        // Eight lead-range bytes at a character's start are four double-byte characters; eight
        // ASCII bytes are eight characters.
        if (columns + 8 <= width && len - i >= 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (BookText::allLeadBytes(w) || !(w & 0x8080808080808080ULL)) {
                i += 8;
                columns += 8;
                continue;
            }
        }
        const int length = BookText::characterLength(p + i, len - i);
        const int wide = BookText::columnsOf(length);
        if (columns + wide > width && i > start)
            return i;
        columns += wide;
        i += length;
    }
    return len;
}

// Gives a piece to sink; false when the sink wants no more (a sink that returns nothing takes all).
template <typename Sink> bool give(Sink &sink, qsizetype offset, qsizetype length)
{
    if constexpr (std::is_same_v<std::invoke_result_t<Sink &, qsizetype, qsizetype>, bool>) {
        return sink(offset, length);
    } else {
        sink(offset, length);
        return true;
    }
}

// A cut at offset cut (start < cut < len) moved back so that the next line does not start with a
// closing mark nor this one end with an opening mark: the characters before it go down with the
// mark. Where nothing can go down, one closing mark hangs past the width (two columns at most);
// a line of marks alone is cut at cut.
qsizetype keepMarksOffEdges(const unsigned char *p, qsizetype start, qsizetype cut, qsizetype len);

} // namespace LineWrap

// Cuts a source line of book text into display lines by rules without splitting a character,
// calling sink(offset, length) for each piece in order until it returns false, if it returns a
// bool. An empty line gives one empty piece.
// Wrapping the rest of a line from any of its cuts gives the same pieces as wrapping the whole
// line. Linear in the line's length.
template <typename Sink> void wrapLineRanges(QByteArrayView line, const WrapRules &rules, Sink &&sink)
{
    const qsizetype len = line.size();
    if (rules.width >= len) {
        LineWrap::give(sink, qsizetype(0), len);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    qsizetype start = 0;
    for (;;) {
        qsizetype end = LineWrap::pieceEnd(p, start, len, rules.width);
        if (end == len) {
            LineWrap::give(sink, start, len - start);
            return;
        }
        if (rules.avoidPunct)
            end = LineWrap::keepMarksOffEdges(p, start, end, len);
        if (!LineWrap::give(sink, start, end - start) || end == len)
            return; // enough, or a mark hung at the line's end
        start = end;
    }
}

// The same with the plain rule of width columns (width >= 2).
template <typename Sink> void wrapLineRanges(QByteArrayView line, int width, Sink &&sink)
{
    wrapLineRanges(line, WrapRules{width, false}, std::forward<Sink>(sink));
}

// The display lines of line and, in parallel, the 0-based byte offset each starts at.
void wrapLine(QByteArrayView line, int width, QList<QByteArray> &lines, QList<int> &offsets);
