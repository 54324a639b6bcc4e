#include "text/LineWrapper.h"

#include "text/LinePunctuation.h"

namespace LineWrap {

qsizetype keepMarksOffEdges(const unsigned char *p, qsizetype start, qsizetype cut, qsizetype len)
{
    auto fine = [&](qsizetype at, qsizetype before, int beforeLength) {
        return !LinePunctuation::closes(p + at, BookText::characterLength(p + at, len - at)) &&
               !LinePunctuation::opens(p + before, beforeLength);
    };
    // The characters of the piece, walked from its start: the last place that is fine wins.
    qsizetype best = start;
    qsizetype previous = start;
    int previousLength = BookText::characterLength(p + start, len - start);
    for (qsizetype i = start + previousLength; i <= cut;) {
        if (fine(i, previous, previousLength))
            best = i;
        if (i == cut)
            break;
        previous = i;
        previousLength = BookText::characterLength(p + i, len - i);
        i += previousLength;
    }
    if (best > start)
        return best;
    // Nothing before the cut can go down (the piece is a character and the marks after it): one
    // closing mark hangs into the margin when the text after it may start a line.
    const int markLength = BookText::characterLength(p + cut, len - cut);
    const qsizetype after = cut + markLength;
    if (LinePunctuation::closes(p + cut, markLength) &&
        (after == len || !LinePunctuation::closes(p + after, BookText::characterLength(p + after, len - after))))
        return after;
    return cut;
}

} // namespace LineWrap

void wrapLine(QByteArrayView line, int width, QList<QByteArray> &lines, QList<int> &offsets)
{
    lines.clear();
    offsets.clear();
    wrapLineRanges(line, width, [&](qsizetype offset, qsizetype length) {
        lines.append(line.sliced(offset, length).toByteArray());
        offsets.append(int(offset));
    });
}
