#pragma once

#include <QByteArrayView>

// A book without a mark that fails the UTF-8 test only because of a few damaged bytes (a stray
// byte in a download, a cut copy) is still UTF-8: read as code page 936 every page would be
// garbage. Code page 936 text forms valid UTF-8 sequences only by chance, and far more broken ones.
namespace TolerantUtf8 {

constexpr qsizetype MinValidSequences = 1000;
constexpr qsizetype ValidPerMalformed = 1000;

struct Verdict
{
    bool utf8 = false;    // at least MinValidSequences well-formed multi-byte sequences, and at
                          // most one malformed sequence per ValidPerMalformed of them
    qsizetype length = 0; // where the text ends: its first NUL, or the end (when utf8)
};

// Counts well-formed multi-byte sequences and malformed ones (each maximal subpart, as a
// converter replaces them) up to the first NUL. Gives up as soon as the count cannot pass.
Verdict judge(QByteArrayView bytes);

} // namespace TolerantUtf8
