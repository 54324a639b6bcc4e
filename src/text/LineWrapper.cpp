#include "text/LineWrapper.h"

void wrapLine(QByteArrayView line, int width, QList<QByteArray> &lines, QList<int> &offsets)
{
    lines.clear();
    offsets.clear();
    wrapLineRanges(line, width, [&](qsizetype offset, qsizetype length) {
        lines.append(line.sliced(offset, length).toByteArray());
        offsets.append(int(offset));
    });
}
