/*
 * Packs a source line and byte offset into a LinePosition, which takes the offset first, and
 * leaves the lookup to PageModel.
 */
#include "navigation/PagePlace.h"

#include "text/PageModel.h"

namespace PagePlace {

int pageOf(const PageModel &pages, int sourceLine, int offset)
{
    return pages.pageAt(LinePosition{offset, sourceLine});
}

int lineOf(const PageModel &pages, int page, int sourceLine, int offset)
{
    return pages.lineAt(page, LinePosition{offset, sourceLine});
}

} // namespace PagePlace
