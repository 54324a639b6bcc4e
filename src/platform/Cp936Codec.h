#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 936 (GBK) conversions through ICU's "windows-936-2000" tables.
// Text inside a book is held as code page 936 bytes; these are the edges to and from UTF-16.
namespace Cp936 {

// UTF-16 to code page 936; every character the code page cannot hold becomes "?".
QByteArray fromUnicode(QStringView text);
// Code page 936 to UTF-16.
QString toUnicode(QByteArrayView bytes);
// UTF-8 to code page 936; malformed sequences become "?" too.
QByteArray fromUtf8(QByteArrayView utf8);
// Code page 936 to UTF-8 (for libraries that speak UTF-8).
QByteArray toUtf8(QByteArrayView bytes);

// True when byte b lies in the lead-byte range 0x81..0xFE.
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

} // namespace Cp936
