#include "text/TextDecoder.h"

#include "platform/AvailableMemory.h"
#include "platform/BookBytes.h"
#include "platform/BookTextCodec.h"
#include "platform/CharsetToBookText.h"
#include "platform/HugePages.h"
#include "platform/Utf8Sequence.h"
#include "text/Big5Recognizer.h"
#include "text/BookEncoding.h"
#include "text/DisplayLines.h"
#include "text/LineSplitter.h"
#include "text/TolerantUtf8.h"
#include "text/Utf8Recognizer.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

DecodedText::DecodedText(std::shared_ptr<const BookBytes> text, std::vector<qsizetype> bounds)
    : m_text(std::move(text)), m_data(m_text ? m_text->data() : nullptr),
      m_bounds(bounds.empty() ? nullptr : std::make_shared<std::vector<qsizetype>>(std::move(bounds)))
{
}

void DecodedText::appendLines(const std::vector<qsizetype> &bounds, qsizetype endBound)
{
    if (bounds.empty() && !m_bounds)
        return;
    if (!m_bounds)
        m_bounds = std::make_shared<std::vector<qsizetype>>();
    else if (m_bounds.use_count() > 1)
        m_bounds = std::make_shared<std::vector<qsizetype>>(*m_bounds);
    if (!m_bounds->empty())
        m_bounds->pop_back(); // the end of the text so far
    m_bounds->insert(m_bounds->end(), bounds.begin(), bounds.end());
    m_bounds->push_back(endBound);
}

void DecodedText::moveText(std::shared_ptr<const BookBytes> text)
{
    m_text = std::move(text);
    m_data = m_text ? m_text->data() : nullptr;
}

void DecodedText::squeeze()
{
    if (m_bounds && m_bounds.use_count() == 1)
        m_bounds->shrink_to_fit();
}

QByteArrayView DecodedText::bytes() const
{
    return m_text ? m_text->view() : QByteArrayView();
}

qsizetype DecodedText::memoryUse() const
{
    // Like the display lines, the line table counts what it holds, not its untouched reservation.
    return (m_text ? m_text->memoryUse() : 0) + qsizetype(m_bounds ? m_bounds->size() * sizeof(qsizetype) : 0);
}

QList<QByteArray> DecodedText::lines() const
{
    QList<QByteArray> out;
    out.reserve(lineCount());
    for (int k = 0; k < lineCount(); ++k)
        out.append(line(k).toByteArray());
    return out;
}

void DecodedText::clear()
{
    m_text.reset();
    m_data = nullptr;
    m_bounds.reset();
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

constexpr std::uint64_t zeroBytes(std::uint64_t w)
{
    return (w - kOnes) & ~w & kHigh;
}

// The UTF-8 test over p..end, a sequence at a time. With stopAtNul the text ends at its first
// NUL, and *textEnd is set to where the test stopped: the NUL or end when the answer is true.
// A NUL or the end inside a sequence cuts it short, which makes the answer false either way.
bool utf8Test(const unsigned char *p, const unsigned char *const end, bool stopAtNul, const unsigned char **textEnd)
{
    bool allAscii = true;
    for (;;) {
        // Runs of ASCII between sequences are the common case in mixed text: take them 8 at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & kHigh) || (stopAtNul && zeroBytes(w)))
                break;
            p += 8;
        }
        // Chinese text is almost all three-byte sequences: check those a whole one at a time.
        bool three = false;
        while (end - p >= 4) {
            const std::uint32_t w = p[0] | (p[1] << 8) | (p[2] << 16); // one load on x86
            if ((w & 0xC0C0F0u) != 0x8080E0u)                          // lead 1110xxxx, then two 10xxxxxx
                break;
            p += 3;
            three = true;
        }
        if (three)
            allAscii = false;
        if (p == end || (stopAtNul && *p == 0))
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        allAscii = false;
        const int len = Utf8Sequence::looseLength(b);
        if (len == 0 || end - p < len)
            return false; // a continuation byte cannot open a sequence, or the text ends inside one
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += len;
    }
    if (textEnd)
        *textEnd = p;
    return !allAscii;
}

} // namespace

bool IsUtf8Text(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    return utf8Test(p, p + bytes.size(), false, nullptr);
}

namespace {

// Finds the next CR, LF or NUL from p, eight bytes at a time; end when there is none.
const char *findBreak(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, nul));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (zeroBytes(w ^ (kOnes * '\r')) | zeroBytes(w ^ (kOnes * '\n')) | zeroBytes(w))
            break;
        p += 8;
    }
    while (p < end && *p != '\r' && *p != '\n' && *p != 0)
        ++p;
    return p;
}

// The lines of the first len bytes of text, all at once.
DecodedText splitLines(std::shared_ptr<const BookBytes> text, qsizetype len, DisplayLines *displayLines,
                       qsizetype longestLine)
{
    LineSplitter splitter(len, displayLines, longestLine);
    splitter.split(text->data(), len, true);
    return DecodedText(std::move(text), splitter.takeBounds());
}

qsizetype firstNul(const char *p, qsizetype len)
{
    const void *nul = std::memchr(p, 0, size_t(len));
    return nul ? static_cast<const char *>(nul) - p : len;
}

// A buffer for the book text of sourceBytes of UTF-8 or UTF-16, or none when the book and its
// layout would not fit in memory. A character takes at most twice its bytes, but the text of a
// real book takes about as many as its source: the pages never written cost nothing.
std::optional<QByteArray> conversionBuffer(qsizetype sourceBytes)
{
    if (!AvailableMemory::fits(sourceBytes + layoutBytes(sourceBytes)))
        return std::nullopt;
    QByteArray converted(2 * sourceBytes, Qt::Uninitialized);
    HugePages::prefer(converted.data(), size_t(converted.size()));
    return converted;
}

// Splits the n bytes converted into the buffer, given back to the system beyond them.
int splitConverted(QByteArray converted, qsizetype n, int code, DecodedText &out, DisplayLines *displayLines,
                   qsizetype longestLine)
{
    converted.resize(n);
    // Shrinking a large block gives its pages back without copying.
    if (converted.capacity() - n > n / 8 + 4096)
        converted.squeeze();
    out = splitLines(std::make_shared<BookBytes>(std::move(converted)), n, displayLines, longestLine);
    return code;
}

// Converts into a buffer of the source's size.
template <typename Convert>
int decodeInto(qsizetype sourceBytes, Convert &&convert, int code, DecodedText &out, DisplayLines *displayLines,
               qsizetype longestLine)
{
    std::optional<QByteArray> converted = conversionBuffer(sourceBytes);
    if (!converted)
        return EncodingTooLarge;
    const qsizetype n = convert(converted->data());
    if (n < 0)
        return EncodingUnreadable;
    return splitConverted(std::move(*converted), n, code, out, displayLines, longestLine);
}

// A Big5 book, converted as a chosen Big5 is: the whole file to code page 936, "?" for what the
// code page cannot hold.
int decodeBig5(const std::shared_ptr<const BookBytes> &file, DecodedText &out, DisplayLines *displayLines,
               qsizetype longestLine)
{
    if (!AvailableMemory::fits(file->size() + layoutBytes(file->size())))
        return EncodingTooLarge;
    std::optional<QByteArray> text = CharsetToBookText::convert("Big5", file->view());
    if (!text)
        return EncodingUnreadable;
    const qsizetype len = text->size();
    out = splitLines(std::make_shared<BookBytes>(std::move(*text)), len, displayLines, longestLine);
    return EncodingBig5;
}

// The lines of a code page 936 text a stretch at a time, grow told after each; false when it stopped them.
bool splitGrowing(const std::shared_ptr<const BookBytes> &text, DisplayLines *displayLines, qsizetype longestLine,
                  const SplitProgress &grow)
{
    // Small enough that the first pages are told of at once, large enough that telling costs nothing.
    constexpr qsizetype kFirstStretch = 256 << 10;
    constexpr qsizetype kStretch = 4 << 20;
    const qsizetype len = text->size();
    LineSplitter splitter(len, displayLines, longestLine);
    for (qsizetype done = std::min(len, kFirstStretch); done < len; done = std::min(len, done + kStretch)) {
        splitter.split(text->data(), done, false);
        if (!grow(splitter, displayLines, false))
            return false;
    }
    splitter.split(text->data(), len, true);
    return grow(splitter, displayLines, true);
}

// A book that is not UTF-8: code page 936, unless its text says it is Big5.
int decodeAnsi(const std::shared_ptr<const BookBytes> &file, DecodedText &out, DisplayLines *displayLines,
               qsizetype longestLine, const SplitProgress &grow)
{
    if (Big5Recognizer::isBig5(file->view()))
        return decodeBig5(file, out, displayLines, longestLine);
    if (!AvailableMemory::fits(layoutBytes(file->size())))
        return EncodingTooLarge;
    if (grow) {
        if (!splitGrowing(file, displayLines, longestLine, grow))
            return EncodingUnreadable;
        out = DecodedText(file, {});
    } else {
        out = splitLines(file, file->size(), displayLines, longestLine);
    }
    return EncodingAnsi;
}

} // namespace

int decodeBook(const std::shared_ptr<const BookBytes> &file, DecodedText &out, DisplayLines *displayLines,
               qsizetype longestLine, const SplitProgress &grow)
{
    out.clear();
    if (displayLines)
        displayLines->release();
    try {
        const qsizetype size = file->size();
        const char *const data = file->data();
        const auto *u = reinterpret_cast<const unsigned char *>(data);
        const unsigned mark = (size > 0 ? u[0] << 8 : 0) | (size > 1 ? u[1] : 0);
        if (mark == 0xFFFE || mark == 0xFEFF) {
            const bool bigEndian = mark == 0xFEFF;
            const qsizetype units = firstNulUnit(data + 2, (size - 2) / 2);
            return decodeInto(
                2 * units, [&](char *to) { return BookText::utf16ToText(data + 2, units, bigEndian, to); },
                bigEndian ? EncodingUtf16Be : EncodingUtf16Le, out, displayLines, longestLine);
        }
        qsizetype from = 0;
        qsizetype len = 0;
        if (mark == 0xEFBB) {
            // The third byte is skipped unexamined; two bytes alone leave a length of -1.
            if (size < 3)
                return EncodingUnreadable;
            from = 3;
            len = firstNul(data + 3, size - 3);
        } else {
            // The text ends at its first NUL. Joining the lines with CR LF changes only ASCII bytes
            // between lines, which cannot alter the UTF-8 test, so it runs on the bytes as read.
            // Recognition and conversion run in one pass while there is room for the conversion.
            if (std::optional<QByteArray> converted = conversionBuffer(size)) {
                const Utf8Recognizer::Result r = Utf8Recognizer::convert(data, size, converted->data());
                if (r.verdict == Utf8Recognizer::Verdict::Utf8)
                    return splitConverted(std::move(*converted), r.written, EncodingUtf8, out, displayLines,
                                          longestLine);
                if (r.verdict == Utf8Recognizer::Verdict::NotUtf8)
                    return decodeAnsi(file, out, displayLines, longestLine, grow);
            }
            // Otherwise the test alone, so a code page 936 book still opens when memory is short.
            // Code page 936 text fails it within a few bytes; the split then finds the NUL itself.
            // A long text that fails the test only at a few damaged sequences is UTF-8 all the same.
            const unsigned char *textEnd = nullptr;
            if (utf8Test(u, u + size, true, &textEnd)) {
                len = textEnd - u;
            } else if (const TolerantUtf8::Verdict damaged = TolerantUtf8::judge(QByteArrayView(data, size));
                       damaged.utf8) {
                len = damaged.length;
            } else {
                return decodeAnsi(file, out, displayLines, longestLine, grow);
            }
        }
        return decodeInto(
            len, [&](char *to) { return BookText::utf8ToText(data + from, len, to); }, EncodingUtf8, out, displayLines,
            longestLine);
    } catch (const std::bad_alloc &) {
        // The text or its tables do not fit: the reader is told so, not that the file is unreadable.
        out.clear();
        if (displayLines)
            displayLines->release();
        return EncodingTooLarge;
    }
}

const char *findLineBreak(const char *p, const char *end)
{
    return findBreak(p, end);
}

qsizetype firstNulUnit(const char *p, qsizetype units)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight units at a time: a unit is NUL in either byte order.
    const __m128i zero = _mm_setzero_si128();
    for (; units - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)))
            break;
    }
#endif
    for (; i < units; ++i) {
        if (p[2 * i] == 0 && p[2 * i + 1] == 0)
            return i;
    }
    return units;
}

qint64 layoutBytes(qint64 textBytes)
{
    return textBytes / 8;
}

DecodedText splitTextLines(QByteArray text)
{
    const qsizetype len = text.size();
    return splitLines(std::make_shared<BookBytes>(std::move(text)), len, nullptr, kLongestLine);
}

int decodeText(QByteArray bytes, DecodedText &out)
{
    return decodeBook(std::make_shared<BookBytes>(std::move(bytes)), out);
}

int loadTextFile(const QString &path, DecodedText &out, DisplayLines *displayLines)
{
    out.clear();
    try {
        std::shared_ptr<const BookBytes> file;
        switch (BookBytes::open(path, file)) {
        case BookBytes::Status::Ok:
            return decodeBook(file, out, displayLines);
        case BookBytes::Status::TooLarge:
            return EncodingTooLarge;
        case BookBytes::Status::Unreadable:
            break;
        }
        return EncodingUnreadable;
    } catch (const std::bad_alloc &) {
        out.clear();
        return EncodingTooLarge;
    }
}
