#include "text/FarPages.h"

#include "platform/BookBytes.h"
#include "text/LayoutGrowth.h"
#include "text/LineSplitter.h"
#include "text/TextDecoder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {
// The first stretch read from the place: a few pages of usual lines; it doubles until they are there.
constexpr qsizetype kFirstStretch = 64 * 1024;

// The place names a line start that follows a break, and a byte of that line.
bool fits(const BookBytes &text, const LeftPlace &place)
{
    const qsizetype size = text.size();
    const qint64 from = place.lineStart + place.start.Offset;
    if (place.start.SourceLine < 0 || place.start.Offset < 0 || place.lineStart < 0 || from >= size)
        return false;
    if ((place.start.SourceLine == 0) != (place.lineStart == 0))
        return false;
    const char *data = text.data();
    if (place.lineStart > 0 && data[place.lineStart - 1] != '\n' && data[place.lineStart - 1] != '\r')
        return false;
    return findLineBreak(data + place.lineStart, data + from) == data + from;
}
} // namespace

std::unique_ptr<FarPages> FarLayout::layOut(const std::shared_ptr<const BookBytes> &text, const LeftPlace &place,
                                            const PageGeometry &geometry, int pages)
{
    if (!text || place.wrap != geometry.wrap || place.page < 1 || place.page >= place.pageCount || pages < 1 ||
        !fits(*text, place))
        return nullptr;
    const qsizetype from = qsizetype(place.lineStart + place.start.Offset);
    const char *base = text->data() + from;
    const qsizetype rest = text->size() - from;
    DisplayLines lines(geometry.wrap, PageModel::LinesPerPage);
    LineSplitter splitter(0, &lines, kLongestLine);
    // One line more than the pages hold tells where the last of them ends.
    const std::int64_t wanted = std::int64_t(pages) * PageModel::LinesPerPage;
    qsizetype length = std::min(rest, kFirstStretch);
    bool last = false;
    for (;;) {
        last = length == rest;
        splitter.split(base, length, last);
        if (last || lines.lineCount() > wanted)
            break;
        length = std::min(rest, length * 2);
    }
    std::vector<qsizetype> bounds = splitter.takeBounds();
    if (bounds.size() < 2)
        return nullptr;
    // The splitter's bounds count from the place; the model's from the start of the text.
    for (qsizetype &bound : bounds)
        bound += qsizetype(from) << 2;
    LayoutGrowth growth;
    growth.endBound = bounds.back();
    bounds.pop_back();
    growth.bounds = std::move(bounds);
    growth.pageStarts = lines.takePositions();
    growth.lineCount = lines.lineCount();
    growth.totalChars = lines.totalChars();
    growth.last = last;

    auto far = std::make_unique<FarPages>();
    far->firstPage = place.page;
    far->start = place.start;
    far->bookPageCount = place.pageCount;
    far->pages.startGrowing(text, geometry);
    far->pages.grow(std::move(growth), geometry);
    const int count = far->pages.pageCount();
    if (count == 0 || place.page + count > place.pageCount || (last && place.page + count != place.pageCount))
        return nullptr;
    return far;
}
