#include "navigation/TextSearch.h"

#include "platform/Cp936Codec.h"
#include "text/TextDecoder.h"

#include <algorithm>
#include <array>

namespace {
inline bool isAsciiLetter(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
} // namespace

std::optional<SearchPattern> SearchPattern::fromText(QStringView query)
{
    if (query.isEmpty())
        return std::nullopt;
    const QByteArray bytes = Cp936::fromUnicode(query);
    // "?" stands for what the code page cannot hold: such a query is found nowhere.
    if (bytes.count('?') != query.count(u'?'))
        return std::nullopt;
    return fromCp936(bytes);
}

std::optional<SearchPattern> SearchPattern::fromCp936(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    SearchPattern pattern;
    pattern.m_bytes = bytes;
    pattern.m_fold.assign(size_t(bytes.size()), false);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (Cp936::isLeadByte(p[i])) {
            ++i; // its trail byte is matched as it is
        } else if (isAsciiLetter(p[i])) {
            pattern.m_fold[size_t(i)] = true;
            pattern.m_bytes[i] = char(p[i] | 0x20);
        }
    }
    return pattern;
}

namespace TextSearch {

std::vector<TextHit> findAll(const DecodedText &text, const SearchPattern &pattern, const std::atomic<bool> *cancel)
{
    std::vector<TextHit> hits;
    const QByteArrayView all = text.bytes();
    const auto *t = reinterpret_cast<const unsigned char *>(all.constData());
    const qsizetype n = all.size();
    const qsizetype m = pattern.bytes().size();
    const auto *q = reinterpret_cast<const unsigned char *>(pattern.bytes().constData());
    const int lines = text.lineCount();
    if (m == 0 || m > n || lines == 0)
        return hits;

    // Horspool over byte sets: a folding position stands for both cases of its letter.
    std::array<qsizetype, 256> shift;
    shift.fill(m);
    for (qsizetype j = 0; j + 1 < m; ++j) {
        shift[q[j]] = m - 1 - j;
        if (pattern.folds(j))
            shift[q[j] & ~0x20] = m - 1 - j;
    }
    auto same = [&](qsizetype at, qsizetype j) {
        const unsigned char b = t[at + j];
        return b == q[j] || (pattern.folds(j) && (b | 0x20) == q[j] && isAsciiLetter(b));
    };

    int k = 0;           // the source line holding pos
    qsizetype known = 0; // a character boundary at or before pos, in line k or before it
    quint32 steps = 0;
    for (qsizetype pos = 0; pos + m <= n;) {
        if ((++steps & 0xFFFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            break;
        const unsigned char last = t[pos + m - 1];
        bool match = same(pos, m - 1);
        for (qsizetype j = 0; match && j + 1 < m; ++j)
            match = same(pos, j);
        if (match) {
            while (k + 1 < lines && text.lineStart(k + 1) <= pos)
                ++k;
            const qsizetype start = text.lineStart(k);
            known = std::max(known, start);
            // An odd run of lead-range bytes before pos makes it the second byte of a character.
            qsizetype run = 0;
            for (qsizetype i = pos - 1; i >= known && Cp936::isLeadByte(t[i]); --i)
                ++run;
            const bool boundary = run % 2 == 0;
            if (boundary && pos + m <= start + text.lineLength(k)) {
                hits.push_back({k, int(pos - start), int(m)});
                known = pos + m;
                pos += m;
                continue;
            }
            known = boundary ? pos : pos + 1;
        }
        pos += shift[last];
    }
    return hits;
}

std::vector<TextHit> findAny(const DecodedText &text, const std::vector<SearchPattern> &patterns,
                             const std::atomic<bool> *cancel)
{
    if (patterns.size() == 1)
        return findAll(text, patterns.front(), cancel);
    std::vector<TextHit> hits;
    for (const SearchPattern &pattern : patterns) {
        std::vector<TextHit> more = findAll(text, pattern, cancel);
        hits.insert(hits.end(), more.begin(), more.end());
    }
    auto place = [](const TextHit &h) { return std::pair(h.sourceLine, h.offset); };
    std::stable_sort(hits.begin(), hits.end(), [&](const TextHit &a, const TextHit &b) { return place(a) < place(b); });
    hits.erase(
        std::unique(hits.begin(), hits.end(), [&](const TextHit &a, const TextHit &b) { return place(a) == place(b); }),
        hits.end());
    return hits;
}

} // namespace TextSearch
