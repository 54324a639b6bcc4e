#pragma once

#include "platform/BookTextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstring>

// The width of a display line in columns: bytes of code page 936 text.
constexpr int kDisplayLineBytes = 80;

// Cuts a source line of book text into display lines of at most width columns (width >= 2)
// without splitting a character, calling sink(offset, length) for each piece in order. A byte
// alone is one column; a double-byte or four-byte character is two, so a piece of code page 936
// text is at most width bytes. An empty line gives one empty piece. Wrapping the rest of a line
// from any of its cuts gives the same pieces as wrapping the whole line. Linear in the line's length.
template <typename Sink> void wrapLineRanges(QByteArrayView line, int width, Sink &&sink)
{
    const qsizetype len = line.size();
    if (width >= len) {
        sink(qsizetype(0), len);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    qsizetype start = 0;
    qsizetype i = 0;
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
        if (columns + wide > width) {
            sink(start, i - start);
            start = i;
            columns = 0;
        }
        columns += wide;
        i += length;
    }
    sink(start, len - start);
}

// The display lines of line and, in parallel, the 0-based byte offset each starts at.
void wrapLine(QByteArrayView line, int width, QList<QByteArray> &lines, QList<int> &offsets);
