/*
 * Turns queries into byte patterns and finds them in a decoded book. A query becomes code page 936
 * bytes plus a flag for each byte saying whether it matches in either case. HitScanner does the
 * matching; the code here drives it in stretches so that a long search can be cancelled. findAll
 * and findAny are built on forEach, which hands over hits one by one.
 */
#include "navigation/TextSearch.h"

#include "navigation/HitScanner.h"
#include "platform/BookTextCodec.h"
#include "text/TextDecoder.h"

#include <algorithm>

namespace {
// Plain ranges keep the test independent of the locale, and bytes from 0x80 up are never letters.
inline bool isAsciiLetter(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
} // namespace

std::optional<SearchPattern> SearchPattern::fromText(QStringView query)
{
    if (query.isEmpty())
        return std::nullopt;
    // A query may hold real question marks, so only a count that differs after encoding shows a
    // character that was replaced.
    const QByteArray bytes = BookText::fromUnicode(query);
    // "?" stands for a lone surrogate, which no book text holds: such a query is found nowhere.
    if (bytes.count('?') != query.count(u'?'))
        return std::nullopt;
    return fromBookText(bytes);
}

std::optional<SearchPattern> SearchPattern::fromBookText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    SearchPattern pattern;
    pattern.m_bytes = bytes;
    // One flag for each byte, so folds() takes the same positions as bytes().
    pattern.m_fold.assign(size_t(bytes.size()), false);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        // The later bytes of a character are matched as they are.
        const int length = BookText::characterLength(p + i, bytes.size() - i);
        if (length == 1 && isAsciiLetter(p[i])) {
            pattern.m_fold[size_t(i)] = true;
            // Setting bit 0x20 lowers the letter: 'A' 0x41 becomes 0x61, and 'a' stays as it is.
            pattern.m_bytes[i] = char(p[i] | 0x20);
        }
        i += length;
    }
    return pattern;
}

namespace TextSearch {

namespace {
// Bytes scanned between two looks at cancel.
constexpr qsizetype kStretch = 1 << 16;
} // namespace

bool forEach(const DecodedText &text, const std::vector<SearchPattern> &patterns,
             const std::function<bool(const TextHit &)> &take, const std::atomic<bool> *cancel)
{
    const HitScanner scanner(text, patterns);
    HitScanner::Point point = scanner.start();
    // With an empty text the loop is never entered and the result is true, even if cancel is
    // already set.
    for (qsizetype limit = 0; limit < scanner.size();) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        // A text of 150000 bytes is scanned up to 65536, 131072 and then 150000; point carries the
        // position from one stretch to the next.
        limit = std::min(scanner.size(), limit + kStretch);
        while (const std::optional<TextHit> hit = scanner.next(point, limit)) {
            if (!take(*hit))
                return false;
        }
    }
    return true;
}

std::vector<TextHit> findAny(const DecodedText &text, const std::vector<SearchPattern> &patterns,
                             const std::atomic<bool> *cancel)
{
    std::vector<TextHit> hits;
    // The result of forEach is dropped, so a list cut short by cancel looks like a full one; a
    // caller that must tell them apart looks at cancel itself.
    forEach(
        text, patterns,
        [&](const TextHit &hit) {
            hits.push_back(hit);
            return true;
        },
        cancel);
    return hits;
}

std::vector<TextHit> findAll(const DecodedText &text, const SearchPattern &pattern, const std::atomic<bool> *cancel)
{
    return findAny(text, {pattern}, cancel);
}

} // namespace TextSearch
