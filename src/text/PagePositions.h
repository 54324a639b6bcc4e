#pragma once

#include "bookmarks/MarkRecord.h"

#include <QByteArrayView>
#include <QVector>

class PageModel;

// The bookmark record's view of a paginated book: where each page begins.
namespace PagePositions {

// The start (source line, offset) of every page, in page order.
QVector<MarkRecord::PagePosition> starts(const PageModel &pages);

// PosToPage of an "offset/line" text in the pages: the 0-based page index, or -1.
int locate(const PageModel &pages, QByteArrayView positionText);

} // namespace PagePositions
