#pragma once

#include <QByteArray>
#include <QStringView>

// Text to the bytes of another multi-byte charset (GBK, Big5), through ICU.
namespace CharsetBytes {

// The bytes of text in the ICU charset; empty when the converter cannot be opened or a character
// of text has no place in the charset (nothing is substituted).
QByteArray encode(const char *charset, QStringView text);

} // namespace CharsetBytes
