#pragma once

#include <QVector>

class PageModel;

// Where a page begins: the 0-based source line and the byte offset within it. A position in the
// text rather than a page number, so it survives a new layout of the book.
struct PageStart
{
    int offset = 0;
    int sourceLine = 0;
};

namespace PagePositions {

// The start of every page, in page order (ascending, as pagination gives them).
QVector<PageStart> starts(const PageModel &pages);

} // namespace PagePositions
