#pragma once

#include <QList>
#include <QString>

// Page lists as the reader types them: "1,3-5", 1-based page numbers and ranges.
namespace PageRangeList {

// The pages of list in the order given, each once. Empty items are skipped, so an empty list
// chooses no page; false, with error set, for anything that is not a number or range within
// 1..count.
bool parse(const QString &list, int count, QList<int> &pages, QString &error);

} // namespace PageRangeList
