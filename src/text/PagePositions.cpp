/*
 * Copies the page model's page starts into a list of plain values.
 */
#include "text/PagePositions.h"

#include "text/PageModel.h"

namespace PagePositions {

QVector<PageStart> starts(const PageModel &pages)
{
    QVector<PageStart> result;
    result.reserve(pages.pageCount());
    for (int i = 0; i < pages.pageCount(); ++i) {
        const LinePosition start = pages.pageStart(i);
        // Initialiser order matters: the offset comes before the source line.
        result.append({start.Offset, start.SourceLine});
    }
    return result;
}

} // namespace PagePositions
