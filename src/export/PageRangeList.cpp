/*
 * Turns a typed page list into page numbers. Each item is read as a range, a single page being a
 * range of one, checked against the book and then appended without repeats: "1,3-5,4" gives 1, 3,
 * 4, 5. Pages are added to what the caller's list holds, and those of earlier items stay there
 * when a later item fails.
 */
#include "export/PageRangeList.h"

#include <QSet>

namespace PageRangeList {

bool parse(const QString &list, int count, QList<int> &pages, QString &error)
{
    QSet<int> seen;
    for (const QString &item : list.split(u',')) {
        const QString t = item.trimmed();
        if (t.isEmpty())
            continue;
        // The search starts at 1 so that a leading minus stays with the number: "-3" is read as -3
        // and refused as below 1.
        const qsizetype dash = t.indexOf(u'-', 1);
        bool ok1 = false;
        bool ok2 = false;
        const int from = (dash < 0 ? t : t.left(dash)).trimmed().toInt(&ok1);
        const int to = dash < 0 ? from : t.mid(dash + 1).trimmed().toInt(&ok2);
        if (!ok1 || (dash >= 0 && !ok2) || from < 1 || to < from) {
            error = QStringLiteral("bad page list: ") + list;
            return false;
        }
        // Checked before the loop, so a huge range is refused without being walked.
        if (to > count) {
            error = QStringLiteral("no page %1 in a book of %2 pages").arg(to).arg(count);
            return false;
        }
        for (int n = from; n <= to; ++n) {
            if (!seen.contains(n)) {
                seen.insert(n);
                pages.append(n);
            }
        }
    }
    return true;
}

} // namespace PageRangeList
