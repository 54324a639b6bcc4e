#pragma once

#include "platform/Utf8Sequence.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstring>

// The text of a book is held as GB18030 bytes: code page 936 extended by four-byte codes for every
// character the code page lacks. Every character code page 936 holds keeps its one or two bytes (so
// a GBK book is its own text), every other character takes GB18030's code, and "?" is left only
// for bytes that are not valid in the book's own encoding.
//
// Reading follows code page 936 where the two differ on a real character (the single byte 0x80 is
// the euro sign, 0xFF is U+F8F5) and GB18030 where code page 936 gives only a private-use code
// point for a character GB18030 names (A8BC is ḿ, FE55 is 㑳, ...): a private-use code point shows
// nothing, and the converted ḿ of a UTF-8 book must read back as itself. The user-defined areas
// read as the same private-use code points in both.
namespace BookText {

// UTF-16 to book text; a lone surrogate becomes "?".
QByteArray fromUnicode(QStringView text);
// Book text to UTF-16.
QString toUnicode(QByteArrayView bytes);
// UTF-8 to book text; each maximal subpart of a malformed sequence becomes one "?".
QByteArray fromUtf8(QByteArrayView utf8);
// Book text to UTF-8.
QByteArray toUtf8(QByteArrayView bytes);

// Length in UTF-16 units of toUnicode(bytes) (a four-byte character beyond the BMP is two).
qsizetype utf16Length(QByteArrayView bytes);
// The characters of bytes, each four-byte character one.
qsizetype characterCount(QByteArrayView bytes);

// True when byte b lies in the lead-byte range 0x81..0xFE.
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

inline bool isDigitByte(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

// The bytes of the character at p, with left > 0 bytes from p to the end of its line: 4 for a
// four-byte code (lead, digit, lead, digit), 2 for a lead byte and whatever byte follows it, else 1.
// Code page 936 text never has a digit after a lead byte, so its characters are taken as ever.
inline int characterLength(const unsigned char *p, qsizetype left)
{
    if (!isLeadByte(p[0]) || left < 2)
        return 1;
    if (isDigitByte(p[1]) && left >= 4 && isLeadByte(p[2]) && isDigitByte(p[3]))
        return 4;
    return 2;
}

// The columns of a character of length bytes on a display line: a four-byte character is as wide
// as a double-byte one.
inline int columnsOf(int length)
{
    return length == 1 ? 1 : 2;
}

// The columns text takes on a display line, its characters taken from its start.
inline int columnCount(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    int columns = 0;
    for (qsizetype i = 0; i < text.size();) {
        const int length = characterLength(p + i, text.size() - i);
        columns += columnsOf(length);
        i += length;
    }
    return columns;
}

// True when offset pos of t opens a character, given that offset known (<= pos) does; the text
// ends at offset end.
bool startsCharacter(const unsigned char *t, qsizetype known, qsizetype pos, qsizetype end);

// True when all eight bytes of w lie in the lead-byte range: at a character boundary, four
// double-byte characters (a four-byte code has a digit second).
inline bool allLeadBytes(quint64 w)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    auto zeroBytes = [](quint64 v) { return (v - kOnes) & ~v & kHigh; };
    return (w & kHigh) == kHigh && !zeroBytes(w ^ kHigh) && !zeroBytes(~w);
}

// Whole books, at memory speed (tables of ICU's mappings). A character takes at most twice the
// bytes of its UTF-8 or UTF-16, so dst holds 2 x the source's bytes. Converting in place (dst at or
// before src in the same buffer) stops with InPlaceOvertaken when a character would be written over
// bytes not yet read: what was converted is then spoiled and the book must be converted apart.
constexpr qsizetype InPlaceOvertaken = -2;
// Converts the len bytes of UTF-8 at src into dst and gives the length written, or -1 when the
// tables are not there. Each malformed byte becomes one "?".
qsizetype utf8ToText(const char *src, qsizetype len, char *dst);
// Converts the units UTF-16 units at src, in either byte order, into dst.
qsizetype utf16ToText(const char *src, qsizetype units, bool bigEndian, char *dst);

// The table the conversions use: code page 936 bytes of every BMP code point as 0xLLTT for a
// double-byte character or the byte itself, and Wide for a character whose GB18030 code
// (wideCode) is written instead; null when the converter is not the one the tables were made for.
constexpr quint16 Wide = 0xFFFF;
const quint16 *bmpTable();
// The GB18030 bytes of BMP code point c (first byte lowest), when bmpTable() gives Wide.
quint32 wideCode(char32_t c);
// The four bytes of a code point beyond the BMP (first byte lowest).
inline quint32 supplementaryCode(char32_t c)
{
    quint32 linear = quint32(c) - 0x10000;
    const quint32 b4 = 0x30 + linear % 10;
    linear /= 10;
    const quint32 b3 = 0x81 + linear % 126;
    linear /= 126;
    const quint32 b2 = 0x30 + linear % 10;
    const quint32 b1 = 0x90 + linear / 10;
    return b1 | (b2 << 8) | (b3 << 16) | (b4 << 24);
}

// Writes entry (of bmpTable(), not Wide) at w and gives where the next byte goes. Both bytes are
// stored either way, which saves a branch: w + 1 must lie within the room.
inline char *putCharacter(char *w, quint16 entry)
{
    const bool two = entry > 0xFF;
    w[0] = char(two ? entry >> 8 : entry);
    w[1] = char(entry);
    return w + 1 + two;
}

// The bytes of a packed code (wideCode, supplementaryCode): 4 when its second byte is a digit.
inline int codeLength(quint32 code)
{
    return isDigitByte((code >> 8) & 0xFF) ? 4 : 2;
}

// A character's bytes, first byte lowest.
struct Code
{
    quint32 bytes = 0;
    int length = 0;
};

inline Code codeOf(const quint16 *table, char32_t c)
{
    if (c >= 0x10000)
        return {supplementaryCode(c), 4};
    const quint16 entry = table[c];
    if (entry == Wide) {
        const quint32 code = wideCode(c);
        return {code, codeLength(code)};
    }
    return entry > 0xFF ? Code{quint32(entry >> 8) | quint32(entry & 0xFF) << 8, 2} : Code{entry, 1};
}

// The bytes of one step through UTF-8 (Utf8Sequence::next at p, a byte above 0x7F): one "?" for a
// malformed subpart.
inline Code codeOfUtf8Step(const quint16 *table, const unsigned char *p, Utf8Sequence::Step step)
{
    if (!step.valid)
        return {'?', 1};
    if (step.length == 4)
        return {
            supplementaryCode(char32_t((p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F))),
            4};
    const char32_t c = step.length == 2 ? char32_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F))
                                        : char32_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
    return codeOf(table, c);
}

inline char *put(char *w, Code code)
{
    for (int i = 0; i < code.length; ++i)
        w[i] = char(code.bytes >> (8 * i));
    return w + code.length;
}

} // namespace BookText
