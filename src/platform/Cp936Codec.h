#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 936 (GBK) conversions through ICU's "windows-936-2000" tables, for the files the reader
// keeps in the code page (settings, histories); a book's text is BookText.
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

// The code page 936 bytes of every BMP code point: 0xLLTT for a double-byte character, the byte
// itself for a single one ("?" for what the code page cannot hold), 0x10000 entries; null when the
// converter is not the one these tables were made for. BookText's tables start from it.
const quint16 *bmpTable();

// True when byte b lies in the lead-byte range 0x81..0xFE.
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

} // namespace Cp936
