#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Whole books in another multi-byte charset (GB18030, Big5) to code page 936, through ICU:
// a malformed sequence becomes one U+FFFD, and every character the code page cannot hold one "?".
namespace CharsetToCp936 {

// The code page 936 text of bytes in the ICU charset; nothing when the converter fails.
std::optional<QByteArray> convert(const char *charset, QByteArrayView bytes);

} // namespace CharsetToCp936
