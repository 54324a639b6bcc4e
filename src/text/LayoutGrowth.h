#pragma once

#include "text/DisplayLines.h"

#include <QtGlobal>
#include <cstdint>
#include <vector>

// What a book shown while it is still being split gained since it was last told: its new source
// lines and pages, and its counts so far (PageModel::grow).
struct LayoutGrowth
{
    std::vector<qsizetype> bounds;        // the new source lines' bounds (DecodedText::bound)
    qsizetype endBound = 0;               // the bound after them
    std::vector<LinePosition> pageStarts; // the first display line of each new page
    std::int64_t lineCount = 0;           // display lines of the book so far
    std::int64_t totalChars = 0;          // its characters so far
    bool last = false;                    // the book is all split

    // Adds what later gained, which followed this.
    void append(LayoutGrowth &&later)
    {
        bounds.insert(bounds.end(), later.bounds.begin(), later.bounds.end());
        pageStarts.insert(pageStarts.end(), later.pageStarts.begin(), later.pageStarts.end());
        endBound = later.endBound;
        lineCount = later.lineCount;
        totalChars = later.totalChars;
        last = later.last;
    }
};
