#pragma once

#include "navigation/HitScanner.h"
#include "navigation/TextSearch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DecodedText;

// The hits of a search through a whole book: every one counted, but the places of only a bounded
// number kept, whatever the count (a single letter finds a hundred million in a large book): a
// window of hits about the one last asked for, and points of the scan a stretch of work apart,
// from the nearest of which any other hit is found again.
class HitList
{
public:
    static constexpr qsizetype kWindow = 512;
    static constexpr qsizetype kMaxMarks = 512;
    // The most hit places a list holds.
    static constexpr qsizetype kMostHeld = kWindow + kMaxMarks;

    // Hits handed out while the scan runs: the first ones found, a stretch of the text at a time.
    using Found = std::function<void(std::vector<TextHit> hits)>;
    // At most this many hits are handed to found.
    static constexpr qsizetype kMostFound = 2000;

    // Scans the whole text, which the list shares; stops early once cancel is set, the list then
    // incomplete. found, when given, receives the first kMostFound hits as they are found.
    HitList(std::shared_ptr<const DecodedText> text, const std::vector<SearchPattern> &patterns,
            const std::atomic<bool> *cancel = nullptr, const Found &found = {});
    HitList(const HitList &) = delete;
    HitList &operator=(const HitList &) = delete;

    bool complete() const
    {
        return m_complete;
    }
    qint64 count() const
    {
        return m_count;
    }
    // Hit index, 0 <= index < count().
    TextHit at(qint64 index);
    // The index of the first hit starting at or after offset of source line line; count() when none does.
    qint64 firstFrom(int line, int offset);
    // Hit places held now: the window's and the marks'.
    qsizetype held() const
    {
        return qsizetype(m_window.size() + m_marks.size());
    }

private:
    // A point of the scan: the hits before it are the first index ones and start before byte before.
    struct Mark
    {
        qint64 index = 0;
        qsizetype before = 0;
        HitScanner::Point point;
    };

    void addMark(qint64 index, qsizetype before, const HitScanner::Point &point);
    void fillWindow(qint64 from);

    std::shared_ptr<const DecodedText> m_text;
    HitScanner m_scanner;
    bool m_complete = false;
    qint64 m_count = 0;
    std::vector<Mark> m_marks;
    qint64 m_stride; // work between two marks, doubled each time half of them are let go
    qint64 m_sinceMark = 0;
    std::vector<TextHit> m_window;
    qint64 m_windowStart = 0;
};
