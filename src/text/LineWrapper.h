#pragma once

#include "platform/Cp936Codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstring>

// The width of a display line in bytes.
constexpr int kDisplayLineBytes = 80;

// Cuts a code page 936 source line into display lines of at most width bytes (width >= 2) without
// splitting a double-byte character, calling sink(offset, length) for each piece in order.
// An empty line gives one empty piece. Wrapping the rest of a line from any of its cuts gives the
// same pieces as wrapping the whole line. Linear in the line's length: the run of lead-range bytes
// before each cut is carried forward from the previous cut instead of being counted back.
template <typename Sink> void wrapLineRanges(QByteArrayView line, int width, Sink &&sink)
{
    const qsizetype len = line.size();
    if (width >= len) {
        sink(qsizetype(0), len);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    qsizetype start = 0;
    qsizetype scanned = 0; // bytes whose type is known: run counts the lead-range bytes ending there
    qsizetype run = 0;
    while (start + width < len) {
        const qsizetype last = start + width - 1; // the last byte a full cut would take
        while (scanned < last) {
            quint64 w;
            if (last - scanned >= 8 && (std::memcpy(&w, p + scanned, 8), Cp936::allLeadBytes(w))) {
                run += 8;
                scanned += 8;
            } else {
                run = (p[scanned] >= 0x81 && p[scanned] <= 0xFE) ? run + 1 : 0;
                ++scanned;
            }
        }
        // An even run before it and a lead-range value make it the first byte of a character.
        const bool lead = (run % 2 == 0) && p[last] >= 0x81 && p[last] <= 0xFE;
        const qsizetype piece = lead ? width - 1 : width;
        sink(start, piece);
        start += piece;
    }
    sink(start, len - start);
}

// The display lines of line and, in parallel, the 0-based byte offset each starts at.
void wrapLine(QByteArrayView line, int width, QList<QByteArray> &lines, QList<int> &offsets);
