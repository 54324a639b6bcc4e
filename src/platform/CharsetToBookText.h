#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Whole books in another multi-byte charset (GB18030, Big5) to book text, through ICU: a malformed
// sequence becomes one U+FFFD, which the book text holds as its GB18030 code.
namespace CharsetToBookText {

// The book text of bytes in the ICU charset; nothing when the converter fails.
std::optional<QByteArray> convert(const char *charset, QByteArrayView bytes);

} // namespace CharsetToBookText
