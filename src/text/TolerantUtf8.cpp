/*
 * Walks the text once up to its first NUL, tallying valid and malformed multi-byte sequences, and
 * leaves early once the damage is too great to be outweighed.
 */
#include "text/TolerantUtf8.h"

#include "platform/Utf8Sequence.h"

#include <cstdint>
#include <cstring>

namespace TolerantUtf8 {

Verdict judge(QByteArrayView bytes)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = begin + bytes.size();
    const auto *p = begin;
    qsizetype valid = 0;
    qsizetype malformed = 0;
    while (p < end) {
        // Runs of ASCII without NUL, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
            constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
            if ((w & kHigh) || ((w - kOnes) & ~w & kHigh))
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b == 0)
            break;
        if (b < 0x80) {
            ++p;
            continue;
        }
        const Utf8Sequence::Step step = Utf8Sequence::next(p, end - p);
        // The loop advances only if a malformed step also covers at least one byte.
        p += step.length;
        if (step.valid) {
            ++valid;
            continue;
        }
        // One malformed sequence after 200 valid ones, with 1000 bytes left, gives up: 1000 > 200
        // + 500.
        ++malformed;
        // Every sequence still to come takes at least two bytes.
        if (malformed * ValidPerMalformed > valid + (end - p) / 2)
            return {};
    }
    Verdict v;
    // With 2500 valid sequences two malformed ones pass (2000 <= 2500), three do not.
    v.utf8 = valid >= MinValidSequences && malformed * ValidPerMalformed <= valid;
    v.length = p - begin;
    return v;
}

} // namespace TolerantUtf8
