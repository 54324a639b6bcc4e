#pragma once

#include <QByteArray>
#include <QStringView>
#include <functional>
#include <unicode/ucnv.h>
#include <vector>

// Text to the bytes of another multi-byte charset (GBK, Big5), through ICU.
namespace CharsetBytes {

// The bytes of text in the ICU charset; empty when the converter cannot be opened or a character
// of text has no place in the charset (nothing is substituted).
QByteArray encode(const char *charset, QStringView text);

// Each of units (BMP code points) through conv in one call, which tells the character each byte came
// from (a call per character costs most of a short command's start): take(unit, bytes, n) for each,
// in order. False when the converter fails, a character gives more than maxBytes bytes, or take
// says false.
bool encodeEach(UConverter *conv, const std::vector<UChar> &units, int maxBytes,
                const std::function<bool(UChar unit, const char *bytes, int n)> &take);

} // namespace CharsetBytes
