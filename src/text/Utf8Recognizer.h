#pragma once

#include <QtGlobal>

// A book without a mark is recognised and converted in one pass: the UTF-8 test (IsUtf8Text), the
// tolerant rule for a few damaged sequences (TolerantUtf8) and the conversion to code page 936 read
// each byte once, while it is in the processor's cache. Code page 936 text fails both within a few
// bytes, so the conversion it starts costs next to nothing.
namespace Utf8Recognizer {

enum class Verdict {
    Utf8,    // the text passes the UTF-8 test or the tolerant rule; dst holds its conversion
    NotUtf8, // neither passes: the book is code page 936 and dst holds nothing of use
    Failed,  // the conversion tables are not there
};

struct Result
{
    Verdict verdict = Verdict::NotUtf8;
    qsizetype textLength = 0; // source bytes up to the first NUL (Utf8 only)
    qsizetype written = 0;    // code page 936 bytes written to dst (Utf8 only)
};

// Converts the size bytes at src, up to the first NUL, into dst (room for size bytes), one "?" for
// each maximal subpart of an ill-formed sequence, as Cp936::utf8ToCp936 does.
Result convert(const char *src, qsizetype size, char *dst);

// Whether a text of textSize bytes, of which the first headSize are at head, fails both rules as
// convert() would find on the whole of it (code page 936 text gives up within a few bytes); false
// when the head cannot tell. dst has room for headSize bytes.
bool failsFromHead(const char *head, qsizetype headSize, qsizetype textSize, char *dst);

} // namespace Utf8Recognizer
