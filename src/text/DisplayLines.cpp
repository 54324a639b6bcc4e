#include "text/DisplayLines.h"

#include "platform/BookTextCodec.h"
#include "platform/HugePages.h"
#include "text/LineWrapper.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

void DisplayLines::reserve(std::int64_t textBytes)
{
    // Usual lines fill a display line of 80 columns to about 40 per cent: a narrower one holds less.
    m_pos.reserve(size_t(textBytes / 32 * kDisplayLineBytes / std::max(m_rules.width, 2) / m_keepEvery + 1));
    // Its first touch is most of its cost; the line-start table is small enough to leave alone.
    HugePages::prefer(m_pos.data(), m_pos.capacity() * sizeof(LinePosition));
}

#ifdef __SSE2__
namespace {

constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;

// The processors of the baseline have no bit-count instruction, and the library call costs more.
inline int bitCount(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((x * 0x0101010101010101ULL) >> 56);
}

// What one block of up to 64 bytes of a line holds, a bit per byte.
struct BlockBits
{
    std::uint64_t lead = 0;  // bytes of the lead-byte range 0x81..0xFE
    std::uint64_t ff = 0;    // 0xFF, which no character of the code page holds
    std::uint64_t digit = 0; // 0x30..0x39: after a lead byte, the second byte of a four-byte character
};

inline std::uint64_t bits16(__m128i mask, int at)
{
    return std::uint64_t(unsigned(_mm_movemask_epi8(mask))) << at;
}

BlockBits classify(const char *p)
{
    BlockBits b;
    const __m128i flip = _mm_set1_epi8(char(0x80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi8(0x7F);
    const __m128i ff = _mm_set1_epi8(char(0xFF));
    const __m128i belowDigits = _mm_set1_epi8(0x2F);
    const __m128i aboveDigits = _mm_set1_epi8(0x3A);
    for (int i = 0; i < 64; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        b.digit |= bits16(_mm_and_si128(_mm_cmpgt_epi8(v, belowDigits), _mm_cmplt_epi8(v, aboveDigits)), i);
        // 0x81..0xFE become 1..126 once the top bit is flipped: one signed range test.
        const __m128i x = _mm_xor_si128(v, flip);
        b.lead |= bits16(_mm_and_si128(_mm_cmpgt_epi8(x, zero), _mm_cmplt_epi8(x, top)), i);
        b.ff |= bits16(_mm_cmpeq_epi8(v, ff), i);
    }
    return b;
}

// The bytes a single byte can follow a lead byte as its trail: 0x40..0x7E and 0x80 (those in the
// lead-byte range pair up inside runs).
std::uint64_t trailBits(const char *p)
{
    std::uint64_t bits = 0;
    const __m128i low = _mm_set1_epi8(0x3F);
    const __m128i high = _mm_set1_epi8(0x7F);
    const __m128i euro = _mm_set1_epi8(char(0x80));
    for (int i = 0; i < 64; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i ascii = _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high));
        bits |= bits16(_mm_or_si128(ascii, _mm_cmpeq_epi8(v, euro)), i);
    }
    return bits;
}

} // namespace

// The line rules in one pass, 64 bytes at a time. In a run of lead-range bytes the bytes at even
// offsets from its start open characters (the pairing the wrap rule and the code page both use);
// a run of odd length takes the byte after it as its last trail. So a line holds one character
// per byte outside the runs, plus one per opening byte, less one per trail taken after a run:
// exact unless a trail taken is not one the code page allows or a byte is 0xFF, which is left to
// the count of BookText. A digit taken as a trail may open a four-byte character: such a line,
// rare outside the few books that hold them, is cut and counted by the plain rules instead.
void DisplayLines::addLine(int k, QByteArrayView line)
{
    if (m_rules.avoidPunct) {
        addLineByRules(k, line);
        return;
    }
    const qsizetype width = m_rules.width;
    const char *const p = line.data();
    const qsizetype len = line.size();
    const std::size_t firstPiece = m_pos.size();
    const std::int64_t firstCount = m_lineCount;
    const int firstUntilKept = m_untilKept;
    keep({0, std::int32_t(k)});
    m_sourceLines = k + 1;
    std::int64_t chars = 0;
    bool exact = true;
    qsizetype start = 0;                        // the piece being cut
    qsizetype last = width - 1;                 // the last byte a full piece would take
    std::uint64_t runGoesOn = 0, evenPhase = 0; // the run at the end of the previous block
    std::uint64_t opensAtEnd = 0;               // the previous block's last byte opens a character
    for (qsizetype base = 0; base < len; base += 64) {
        const qsizetype n = std::min<qsizetype>(64, len - base);
        const char *block = p + base;
        alignas(16) char tail[64];
        if (n < 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, size_t(n));
            block = tail;
        }
        const std::uint64_t inLine = n < 64 ? (std::uint64_t(1) << n) - 1 : ~std::uint64_t(0);
        const BlockBits b = classify(block);
        const std::uint64_t lead = b.lead;
        std::uint64_t evenStarts = lead & ~(lead << 1) & kEvenBits;
        if (runGoesOn && !evenPhase)
            evenStarts &= ~std::uint64_t(1); // the run from before opens characters at odd offsets here
        // Adding a run's lowest bit clears the whole run: what is left of the lead bits after the
        // sum are the runs that open characters at odd offsets.
        const std::uint64_t evenRuns = lead & ~(lead + evenStarts);
        const std::uint64_t opens = (evenRuns & kEvenBits) | (lead & ~evenRuns & ~kEvenBits);
        const std::uint64_t taken = ((opens << 1) | opensAtEnd) & ~lead & inLine;
        chars += n - bitCount((lead & ~opens) | taken); // the bytes that open no character
        if (taken & b.digit) {
            m_pos.resize(firstPiece);
            m_lineCount = firstCount;
            m_untilKept = firstUntilKept;
            addLineByRules(k, line);
            return;
        }
        if (b.ff & inLine)
            exact = false;
        else if (taken && (taken & ~trailBits(block)))
            exact = false;
        // Cuts in this block: a piece ends one byte short where its last byte would open a character.
        while (last < base + n && last + 1 < len) {
            start += width - qsizetype((opens >> (last - base)) & 1);
            keep({std::int32_t(start), std::int32_t(k)});
            last = start + width - 1;
        }
        runGoesOn = lead >> 63;
        evenPhase = evenRuns >> 63;
        opensAtEnd = opens >> 63;
        if (n < 64 && ((opens >> (n - 1)) & 1))
            exact = false; // a lead byte alone at the end of the line
    }
    if (len % 64 == 0 && opensAtEnd)
        exact = false;
    m_totalChars += exact ? chars : BookText::characterCount(line);
}
#else
void DisplayLines::addLine(int k, QByteArrayView line)
{
    addLineByRules(k, line);
}
#endif

void DisplayLines::addLineByRules(int k, QByteArrayView line)
{
    m_totalChars += BookText::characterCount(line);
    // The decoder keeps every source line within 32-bit offsets.
    wrapLineRanges(line, m_rules, [&](qsizetype offset, qsizetype) { keep({std::int32_t(offset), std::int32_t(k)}); });
    m_sourceLines = k + 1;
}

void DisplayLines::release()
{
    m_pos = {};
    m_lineCount = 0;
    m_untilKept = 0;
    m_totalChars = 0;
    m_sourceLines = 0;
}
