/*
 * Turns the text typed into the go-to box into a 0-based page, or into a message for the user with
 * the page left at -1.
 */
#include "navigation/GoToTarget.h"

#include <algorithm>
#include <cmath>

GoToTarget GoToTarget::parse(const QString &input, int pages)
{
    if (pages <= 0)
        return {-1, QStringLiteral("请先打开一个文件")};
    const QString range =
        QStringLiteral("请输入 1 到 ") + QString::number(pages) + QStringLiteral(" 之间的页码，或百分比（如 50%）");
    QString text = input.trimmed();
    const bool percent = text.endsWith(u'%') || text.endsWith(u'％');
    if (percent) {
        text.chop(1);
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        // "nan" can parse as a number and would pass both range comparisons, hence the finite
        // check.
        if (!ok || !std::isfinite(value) || value < 0 || value > 100)
            return {-1, QStringLiteral("百分比应在 0% 到 100% 之间")};
        // 0% is the first page, 100% the last; in between the page that holds that share of the book.
        const int page = int(std::ceil(value * pages / 100.0));
        // 50% of 5 pages is ceil(2.5) = 3, so index 2; the clamp lifts 0% to page 1.
        return {std::clamp(page, 1, pages) - 1, {}};
    }
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok || number < 1 || number > pages)
        return {-1, range};
    return {int(number) - 1, {}};
}
