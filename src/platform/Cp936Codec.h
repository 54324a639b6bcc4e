#pragma once

#include "platform/Utf8Sequence.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstring>

// Code page 936 (GBK) conversions through ICU's "windows-936-2000" tables.
// Text inside a book is held as code page 936 bytes; these are the edges to and from UTF-16.
namespace Cp936 {

// UTF-16 to code page 936; every character the code page cannot hold becomes "?".
QByteArray fromUnicode(QStringView text);
// Code page 936 to UTF-16.
QString toUnicode(QByteArrayView bytes);
// UTF-8 to code page 936; malformed sequences become "?" too.
QByteArray fromUtf8(QByteArrayView utf8);
// Bytes in another ICU charset ("UTF-8", "gb18030", "Big5"...) to UTF-16, each malformed
// sequence one U+FFFD; empty when the charset is unknown. Small texts only (int sizes).
QString decodeCharset(const char *charset, QByteArrayView bytes);
// Code page 936 to UTF-8 (for libraries that speak UTF-8).
QByteArray toUtf8(QByteArrayView bytes);

// Conversions for whole books, at memory speed (a table of ICU's mapping). Code page 936 never
// takes more bytes than the UTF-8 or UTF-16 it comes from ("?" for what it cannot hold is one
// byte), so a buffer of the source's size always holds the result, and the result may also be
// written over the source.
// Converts the len bytes of UTF-8 at src into dst and gives the length written, or -1 when the
// converter fails. Each malformed byte becomes one "?".
qsizetype utf8ToCp936(const char *src, qsizetype len, char *dst);
// Converts the units UTF-16 units at src, in either byte order, into dst.
qsizetype utf16ToCp936(const char *src, qsizetype units, bool bigEndian, char *dst);
// In place: converts the len bytes of UTF-8 at buf + from; writes the code page 936 text at buf and gives
// its length, or -1 when the converter fails. Each malformed byte becomes one "?".
qsizetype utf8ToCp936InPlace(char *buf, qsizetype from, qsizetype len);
// Converts the units UTF-16 units at buf + from (an even offset), in either byte order.
qsizetype utf16ToCp936InPlace(char *buf, qsizetype from, qsizetype units, bool bigEndian);

// The code page 936 bytes of every BMP code point as the whole-book conversions use them: 0xLLTT
// for a double-byte character, the byte itself for a single one ("?" for what the code page cannot
// hold), 0x10000 entries; null when the converter is not the one these tables were made for.
const quint16 *bmpTable();

// Writes entry (of bmpTable()) at w and gives where the next byte goes. Both bytes are stored
// either way, which saves a branch: w + 1 must lie within the room, which a conversion keeps to
// when it consumes at least two source bytes per character written, even in place.
inline char *putCharacter(char *w, quint16 entry)
{
    const bool two = entry > 0xFF;
    w[0] = char(two ? entry >> 8 : entry);
    w[1] = char(entry);
    return w + 1 + two;
}

// Writes the code page bytes of one step through UTF-8 (Utf8Sequence::next at p, a byte above
// 0x7F) by table: one "?" for a malformed subpart, and for a character beyond the BMP, which the
// code page lacks.
inline char *putUtf8Step(char *w, const quint16 *table, const unsigned char *p, Utf8Sequence::Step step)
{
    if (!step.valid || step.length == 4) {
        *w = '?';
        return w + 1;
    }
    if (step.length == 2)
        return putCharacter(w, table[((p[0] & 0x1F) << 6) | (p[1] & 0x3F)]);
    return putCharacter(w, table[((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)]);
}

// Length in UTF-16 units of toUnicode(bytes), counted without converting when the bytes are
// well-formed pairs and single bytes, which is all that real text holds.
qsizetype utf16Length(QByteArrayView bytes);

// True when byte b lies in the lead-byte range 0x81..0xFE.
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

// True when all eight bytes of w lie in the lead-byte range: the common case in Chinese text,
// where the byte rules can then skip eight bytes at once.
inline bool allLeadBytes(quint64 w)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    auto zeroBytes = [](quint64 v) { return (v - kOnes) & ~v & kHigh; };
    return (w & kHigh) == kHigh && !zeroBytes(w ^ kHigh) && !zeroBytes(~w);
}

} // namespace Cp936
