#include "text/Utf8Recognizer.h"

#include "platform/Cp936Codec.h"
#include "platform/Utf8Sequence.h"
#include "text/TolerantUtf8.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace Utf8Recognizer {
namespace {

inline bool cont(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The counts of both rules. The UTF-8 test takes sequences by their lead byte alone, which may
// span several of the well-formed table's steps (a five-byte form is five "?"): looseEnd is where
// its last one ended.
struct Counts
{
    qsizetype valid = 0;     // well-formed multi-byte sequences
    qsizetype malformed = 0; // maximal subparts of ill-formed ones, one "?" each
    bool looseFailed = false;
    bool noTable = false; // the conversion table could not be had
    const unsigned char *looseEnd = nullptr;
    const unsigned char *textEnd = nullptr; // the end of the whole text, which the give-up weighs
};

// The table is fetched at the first well-formed sequence: code page 936 text and plain ASCII are
// told apart without it, and building it is a good part of a short command's start.
inline bool haveTable(const quint16 *&map)
{
    if (Q_UNLIKELY(!map))
        map = Cp936::bmpTable();
    return map != nullptr;
}

// Whether the four bytes v (little-endian) open a three-byte sequence both rules take whole:
// E1..EF but ED (surrogates), with two continuation bytes.
inline bool opensCommonThree(std::uint32_t v)
{
    const unsigned low = v & 0x0F;
    return (v & 0xC0C0F0u) == 0x8080E0u && low != 0 && low != 0x0D;
}

// One step at a byte above 0x7F that the common cases did not take, kept out of the main loop so
// that loop keeps its values in registers. False once neither rule can pass any more.
Q_NEVER_INLINE bool rareStep(Counts &c, const quint16 *&map, const unsigned char *&p, const unsigned char *end,
                             char *&w)
{
    if (!c.looseFailed && p >= c.looseEnd) {
        const int len = Utf8Sequence::looseLength(*p);
        bool whole = len > 0 && end - p >= len;
        for (int i = 1; whole && i < len; ++i)
            whole = cont(p[i]);
        if (whole)
            c.looseEnd = p + len;
        else
            c.looseFailed = true;
    }
    const Utf8Sequence::Step step = Utf8Sequence::next(p, end - p);
    if (step.valid && step.length != 4 && !haveTable(map)) {
        c.noTable = true;
        return false;
    }
    w = Cp936::putUtf8Step(w, map, p, step);
    p += step.length;
    if (step.valid) {
        ++c.valid;
        return true;
    }
    ++c.malformed;
    // Once the test has failed only the tolerant rule is left; every sequence still to come takes
    // at least two bytes.
    return !c.looseFailed || c.malformed * TolerantUtf8::ValidPerMalformed <= c.valid + (c.textEnd - p) / 2;
}

// Why a run stopped.
enum class Stop {
    GaveUp,  // neither rule can pass any more
    Nul,     // the text ended at its first NUL
    End,     // the bytes given ran out
    NoTable, // the conversion table could not be had
};

struct Run
{
    Result result;
    Stop stop = Stop::End;
};

// The pass over size bytes of a text of textSize bytes (size when all of it is given).
Run run(const char *src, qsizetype size, qsizetype textSize, char *dst)
{
    const quint16 *map = nullptr;
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const auto *const begin = reinterpret_cast<const unsigned char *>(src);
    const auto *const end = begin + size;
    const auto *p = begin;
    char *w = dst;
    Counts counts;
    counts.looseEnd = begin;
    counts.textEnd = begin + textSize;
    Stop stop = Stop::End;
    for (;;) {
        // Chinese text is almost all three-byte sequences, which both rules take whole. Inside a
        // sequence of the test no byte can start one, so these runs never begin there.
        qsizetype three = 0;
        if (!map && end - p >= 4 && opensCommonThree(qFromLittleEndian<std::uint32_t>(p)) && !haveTable(map))
            return {{Verdict::Failed, 0, 0}, Stop::NoTable};
        while (end - p >= 4) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            v = qFromLittleEndian(v);
            if (!opensCommonThree(v))
                break;
            w = Cp936::putCharacter(w, map[((v & 0x0F) << 12) | ((v >> 2) & 0xFC0) | ((v >> 16) & 0x3F)]);
            p += 3;
            ++three;
        }
        counts.valid += three;
        // ASCII without NUL, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            if ((x & kHigh) || ((x - kOnes) & ~x & kHigh))
                break;
            std::memcpy(w, p, 8);
            w += 8;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            if (b == 0) {
                stop = Stop::Nul; // the text ends at its first NUL
                break;
            }
            *w++ = char(b);
            ++p;
            continue;
        }
        if (!rareStep(counts, map, p, end, w)) {
            if (counts.noTable)
                return {{Verdict::Failed, 0, 0}, Stop::NoTable};
            return {{Verdict::NotUtf8, p - begin, 0}, Stop::GaveUp};
        }
    }
    const bool passesTest = !counts.looseFailed && counts.valid + counts.malformed > 0; // a byte above 0x7F
    const bool tolerated = counts.valid >= TolerantUtf8::MinValidSequences &&
                           counts.malformed * TolerantUtf8::ValidPerMalformed <= counts.valid;
    if (!passesTest && !tolerated)
        return {{Verdict::NotUtf8, p - begin, 0}, stop};
    return {{Verdict::Utf8, p - begin, w - dst}, stop};
}

} // namespace

Result convert(const char *src, qsizetype size, char *dst)
{
    const Run r = run(src, size, size, dst);
    return r.result.verdict == Verdict::NotUtf8 ? Result{} : r.result;
}

bool failsFromHead(const char *head, qsizetype headSize, qsizetype textSize, char *dst)
{
    const Run r = run(head, headSize, textSize, dst);
    if (r.result.verdict != Verdict::NotUtf8)
        return false;
    if (headSize == textSize || r.stop == Stop::Nul)
        return true; // the whole text was seen
    // Every step before the give-up saw whole sequences (six bytes at most), none cut at the end
    // of the head, so the whole text gives up at the same byte.
    return r.stop == Stop::GaveUp && r.result.textLength <= headSize - 8;
}

} // namespace Utf8Recognizer
