#pragma once

#include <QByteArrayView>
#include <QList>

// Where a line of the book (its decoded bytes, characters of 1, 2 or 4 bytes) is cut into the
// sentences read aloud: after 。！？；… and their ASCII forms, with the closing quotes and brackets
// that follow kept with their sentence; a sentence longer than kMaxCharacters is cut after its last
// comma within that length (or at that length when it has none). A line never joins the next, so a
// heading is a sentence of its own; blank lines give none. Spaces and the ideographic indent around
// a sentence are left out of it.
namespace SentenceSplitter {

constexpr int kMaxCharacters = 100;

struct Span
{
    int from = 0; // byte offsets into the line, [from, to)
    int to = 0;

    bool operator==(const Span &other) const = default;
};

QList<Span> split(QByteArrayView line);

// The bytes of the character that starts at pos: 1 for ASCII, 4 for a four-byte GB18030 form (a
// lead byte followed by a digit), 2 for a double-byte character; never past the line's end.
int characterBytes(QByteArrayView line, qsizetype pos);

} // namespace SentenceSplitter
