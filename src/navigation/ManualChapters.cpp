/*
 * Drops the detected chapters the reader has ruled on, adds the reader's own headings and merges
 * both runs by line.
 */
#include "navigation/ManualChapters.h"

#include "text/TextDecoder.h"

#include <algorithm>

namespace ManualChapters {

std::vector<Chapter> apply(const std::vector<Chapter> &detected, const ChapterVerdicts &verdicts,
                           const DecodedText &text)
{
    // The binary search holds only while both verdict lists are sorted by line, ascending.
    auto listed = [](const std::vector<int> &lines, int line) {
        return std::binary_search(lines.begin(), lines.end(), line);
    };
    std::vector<Chapter> chapters;
    chapters.reserve(detected.size() + verdicts.headings.size());
    for (const Chapter &chapter : detected) {
        // A detected line that is also in headings is dropped here because the loop below adds it
        // again; otherwise it would be listed twice.
        if (!listed(verdicts.notHeadings, chapter.sourceLine) && !listed(verdicts.headings, chapter.sourceLine))
            chapters.push_back(chapter);
    }
    const qsizetype detectedKept = qsizetype(chapters.size());
    for (int line : verdicts.headings) {
        if (line < 0 || line >= text.lineCount())
            continue;
        QString title = ChapterDetector::lineTitle(text.line(line));
        if (!title.isEmpty())
            chapters.push_back({line, std::move(title)});
    }
    // The merge needs each run already in line order.
    std::inplace_merge(chapters.begin(), chapters.begin() + detectedKept, chapters.end(),
                       [](const Chapter &a, const Chapter &b) { return a.sourceLine < b.sourceLine; });
    return chapters;
}

} // namespace ManualChapters
