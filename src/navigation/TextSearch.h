#pragma once

#include <QByteArray>
#include <QStringView>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class DecodedText;

// A query as code page 936 bytes, with the positions where it holds an ASCII letter that matches
// in either case. Trail bytes of double-byte characters are never folded, even where they take
// the values of letters.
class SearchPattern
{
public:
    // Nothing for an empty query or one holding a lone surrogate, which no book text holds.
    static std::optional<SearchPattern> fromText(QStringView query);
    static std::optional<SearchPattern> fromBookText(const QByteArray &bytes);

    const QByteArray &bytes() const
    {
        return m_bytes;
    }
    bool folds(qsizetype i) const
    {
        return m_fold[size_t(i)];
    }

private:
    QByteArray m_bytes; // letters that fold are held in lower case
    std::vector<bool> m_fold;
};

// One place a query was found: the source line, the byte offset in it and the bytes it covers.
struct TextHit
{
    int sourceLine = 0;
    int offset = 0;
    int length = 0;

    bool operator==(const TextHit &other) const = default;
};

namespace TextSearch {

// Every place of the book's text the pattern matches: inside one source line (a hit may run over
// the wrap into the next display line), starting on a character boundary, hits not overlapping.
// Stops early, giving what it found, once cancel is set.
std::vector<TextHit> findAll(const DecodedText &text, const SearchPattern &pattern,
                             const std::atomic<bool> *cancel = nullptr);

// The hits of any of the patterns, in text order; where two start at the same place, the first
// pattern's is kept.
std::vector<TextHit> findAny(const DecodedText &text, const std::vector<SearchPattern> &patterns,
                             const std::atomic<bool> *cancel = nullptr);

// The hits of findAny handed to take one at a time as they are found, none of them kept. Stops
// when take gives false or cancel is set, then gives false.
bool forEach(const DecodedText &text, const std::vector<SearchPattern> &patterns,
             const std::function<bool(const TextHit &)> &take, const std::atomic<bool> *cancel = nullptr);

} // namespace TextSearch
