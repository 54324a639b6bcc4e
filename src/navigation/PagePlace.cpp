#include "navigation/PagePlace.h"

#include "text/PageModel.h"

#include <utility>

namespace {
bool startsAfter(const LinePosition &pos, int sourceLine, int offset)
{
    return std::pair(pos.SourceLine, pos.Offset) > std::pair(sourceLine, offset);
}
} // namespace

namespace PagePlace {

int pageOf(const PageModel &pages, int sourceLine, int offset)
{
    int lo = 0;
    int hi = pages.pageCount(); // the first page that starts after the place lies in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (startsAfter(pages.pageStart(mid), sourceLine, offset))
            hi = mid;
        else
            lo = mid + 1;
    }
    return pages.pageCount() == 0 ? -1 : (lo > 0 ? lo - 1 : 0);
}

int lineOf(const PageModel &pages, int page, int sourceLine, int offset)
{
    int n = 0;
    for (int i = 1; i < pages.lineCount(page); ++i) {
        if (startsAfter(pages.linePos(page, i), sourceLine, offset))
            break;
        n = i;
    }
    return n;
}

} // namespace PagePlace
