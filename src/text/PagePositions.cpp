#include "text/PagePositions.h"

#include "text/PageModel.h"

namespace PagePositions {

QVector<MarkRecord::PagePosition> starts(const PageModel &pages)
{
    QVector<MarkRecord::PagePosition> result;
    result.reserve(pages.pageCount());
    for (int i = 0; i < pages.pageCount(); ++i) {
        const LinePosition start = pages.pageStart(i);
        result.append({start.Offset, start.SourceLine});
    }
    return result;
}

int locate(const PageModel &pages, QByteArrayView positionText)
{
    return MarkRecord::posToPage(positionText, starts(pages), pages.lastSourceLine());
}

} // namespace PagePositions
