#include "text/Utf8Recognizer.h"

#include "platform/BookTextCodec.h"
#include "platform/Utf8Sequence.h"
#include "text/TolerantUtf8.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Utf8Recognizer {
namespace {

inline bool cont(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The table is fetched at the first well-formed sequence: code page 936 text and plain ASCII are
// told apart without it, and building it is a good part of a short command's start.
inline bool haveTable(const quint16 *&map)
{
    if (Q_UNLIKELY(!map))
        map = BookText::bmpTable();
    return map != nullptr;
}

// Whether the four bytes v (little-endian) open a three-byte sequence both rules take whole:
// E1..EF but ED (surrogates), with two continuation bytes.
inline bool opensCommonThree(std::uint32_t v)
{
    const unsigned low = v & 0x0F;
    return (v & 0xC0C0F0u) == 0x8080E0u && low != 0 && low != 0x0D;
}

} // namespace

// One step at a byte above 0x7F that the common cases did not take, kept out of the main loop so
// that loop keeps its values in registers. False once neither rule can pass any more.
Q_NEVER_INLINE bool Pass::rareStep(Counts &c, const quint16 *&map, const unsigned char *&p, const unsigned char *end,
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
    const BookText::Code code = BookText::codeOfUtf8Step(map, p, step); // no table needed when it is not there
    if (c.inPlace && w + code.length > reinterpret_cast<const char *>(p + step.length)) {
        c.overtaken = true;
        return false;
    }
    w = BookText::put(w, code);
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

Pass::Pass(const char *src, qsizetype size, qsizetype textSize, char *dst, bool mayGiveUp)
    : m_begin(reinterpret_cast<const unsigned char *>(src)), m_end(m_begin + size), m_p(m_begin), m_dst(dst), m_w(dst),
      m_mayGiveUp(mayGiveUp)
{
    m_counts.looseEnd = m_begin;
    m_counts.textEnd = m_begin + textSize;
    m_counts.inPlace = dst <= src && dst + 2 * size > src;
}

qsizetype Pass::bytesRead() const
{
    return m_p - m_begin;
}

qsizetype Pass::bytesWritten() const
{
    return m_w - m_dst;
}

void Pass::advance(qsizetype limit)
{
    if (m_stopped)
        return;
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The loop works on locals: a store through w could otherwise be taken to change the members.
    const unsigned char *const end = m_end;
    const unsigned char *const lim = m_begin + std::min(limit, qsizetype(end - m_begin));
    const unsigned char *p = m_p;
    char *w = m_w;
    const quint16 *map = m_map;
    for (;;) {
        if (p >= lim) {
            if (p == end)
                m_stopped = true; // Stop::End
            break;
        }
        // Chinese text is almost all three-byte sequences, which both rules take whole. Inside a
        // sequence of the test no byte can start one, so these runs never begin there.
        qsizetype three = 0;
        if (!map && lim - p >= 4 && opensCommonThree(qFromLittleEndian<std::uint32_t>(p)) && !haveTable(map)) {
            m_counts.noTable = true;
            m_stop = Stop::NoTable;
            m_stopped = true;
            break;
        }
        while (lim - p >= 4) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            v = qFromLittleEndian(v);
            if (!opensCommonThree(v))
                break;
            const char32_t c = ((v & 0x0F) << 12) | ((v >> 2) & 0xFC0) | ((v >> 16) & 0x3F);
            const quint16 entry = map[c];
            if (Q_UNLIKELY(entry == BookText::Wide))
                break; // a character code page 936 lacks: the rare step writes its code
            w = BookText::putCharacter(w, entry);
            p += 3;
            ++three;
        }
        m_counts.valid += three;
        // ASCII without NUL, eight bytes at a time (stored from the register: w may lie just below p).
        while (lim - p >= 8) {
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            if ((x & kHigh) || ((x - kOnes) & ~x & kHigh))
                break;
            std::memcpy(w, &x, 8);
            w += 8;
            p += 8;
        }
        if (p >= lim)
            continue;
        const unsigned char b = *p;
        if (b < 0x80) {
            if (b == 0) {
                m_stop = Stop::Nul; // the text ends at its first NUL
                m_stopped = true;
                break;
            }
            *w++ = char(b);
            ++p;
            continue;
        }
        if (!rareStep(m_counts, map, p, end, w)) {
            if (m_counts.noTable || m_counts.overtaken) {
                m_stop = m_counts.noTable ? Stop::NoTable : Stop::Overtaken;
                m_stopped = true;
                break;
            }
            if (m_mayGiveUp) {
                m_stop = Stop::GaveUp;
                m_stopped = true;
                break;
            }
        }
    }
    m_p = p;
    m_w = w;
    m_map = map;
}

Result Pass::result() const
{
    if (m_stop == Stop::NoTable)
        return {Verdict::Failed, 0, 0};
    if (m_stop == Stop::Overtaken)
        return {Verdict::Overtaken, 0, 0};
    if (m_stop == Stop::GaveUp)
        return {Verdict::NotUtf8, bytesRead(), 0};
    const Counts &c = m_counts;
    const bool passesTest = !c.looseFailed && c.valid + c.malformed > 0; // a byte above 0x7F
    const bool tolerated =
        c.valid >= TolerantUtf8::MinValidSequences && c.malformed * TolerantUtf8::ValidPerMalformed <= c.valid;
    if (m_mayGiveUp && !passesTest && !tolerated)
        return {Verdict::NotUtf8, bytesRead(), 0};
    return {Verdict::Utf8, bytesRead(), bytesWritten()};
}

Result convert(const char *src, qsizetype size, char *dst)
{
    Pass pass(src, size, size, dst);
    pass.advance(size);
    const Result r = pass.result();
    return r.verdict == Verdict::NotUtf8 ? Result{} : r;
}

bool failsFromHead(const char *head, qsizetype headSize, qsizetype textSize, char *dst)
{
    Pass pass(head, headSize, textSize, dst);
    pass.advance(headSize);
    const Result r = pass.result();
    if (r.verdict != Verdict::NotUtf8)
        return false;
    if (headSize == textSize || pass.stop() == Stop::Nul)
        return true; // the whole text was seen
    // Every step before the give-up saw whole sequences (six bytes at most), none cut at the end
    // of the head, so the whole text gives up at the same byte.
    return pass.stop() == Stop::GaveUp && r.textLength <= headSize - 8;
}

} // namespace Utf8Recognizer
