/*
 * Turns page, line and byte positions into pixel rectangles, and a height on the page back into a
 * line, from the model's margins and line positions and the look's font measures. It stores no
 * measures of its own, so answers follow the model and look as they are at the call; both are held
 * by reference and must outlive it.
 */
#include "reader/PageLayout.h"

#include "platform/BookTextCodec.h"
#include "reader/PageLook.h"
#include "text/PageModel.h"

#include <QFontMetrics>
#include <algorithm>

PageLayout::PageLayout(const PageModel &pages, const PageLook &look) : m_pages(pages), m_look(look) {}

int PageLayout::lineAdvance() const
{
    return m_look.lineAdvance();
}

QRect PageLayout::lineRect(int page, int line) const
{
    const TextFont &font = m_look.font();
    return QRect(m_pages.leftMargin(page),
                 lineTop(m_pages.topMargin(page), line, font.TextHeight, m_look.sheet().LineSpacing), font.TextWidth,
                 font.TextHeight);
}

int PageLayout::lineAt(int page, int y) const
{
    const int lines = m_pages.lineCount(page);
    if (lines <= 0)
        return -1;
    const int advance = std::max(1, lineAdvance());
    const int height = m_look.font().TextHeight;
    // Line n's cell ends at topMargin + n * advance + height.
    const int below = y - m_pages.topMargin(page) - height;
    const int n = below < 0 ? 0 : below / advance + 1;
    return std::min(n, lines - 1);
}

QList<QRect> PageLayout::spanRects(int page, int sourceLine, int from, int to) const
{
    QList<QRect> rects;
    const PageModel &pages = m_pages;
    if (page < 0 || page >= pages.pageCount() || from >= to)
        return rects;
    const QFontMetrics metrics(FontMeasure::drawingFont(m_look.font(), m_look.smooth()));
    const int lines = pages.lineCount(page);
    for (int n = 0; n < lines; ++n) {
        const LinePosition pos = pages.linePos(page, n);
        if (pos.SourceLine != sourceLine)
            continue;
        // Where this display line ends in its source line: where the next one starts, or the end.
        const QByteArrayView source = pages.text().line(pos.SourceLine);
        LinePosition next{int(source.size()), pos.SourceLine};
        // A source line can run on over the page's end, so the last line here looks at the next
        // page's start; on the book's last page the source line's end stands.
        if (n + 1 < lines)
            next = pages.linePos(page, n + 1);
        else if (page + 1 < pages.pageCount())
            next = pages.pageStart(page + 1);
        const int end = next.SourceLine == pos.SourceLine ? next.Offset : int(source.size());
        // The part of the span on this display line: bytes 10 to 30 over lines starting at 0 and
        // 20 give 10 to 20, then 20 to 30.
        const int first = std::max(from, pos.Offset);
        const int last = std::min(to, end);
        if (first >= last)
            continue;
        // Counted in characters, so a line shown in the other script is boxed where it shows.
        const QByteArrayView piece = source.sliced(pos.Offset, end - pos.Offset);
        const qsizetype before = BookText::utf16Length(piece.first(first - pos.Offset));
        const qsizetype inside = BookText::utf16Length(piece.sliced(first - pos.Offset, last - first));
        const QString shown = BookText::toUnicode(pages.line(page, n));
        const QRect cell = lineRect(page, n);
        const int x1 = cell.left() + metrics.horizontalAdvance(shown.left(before));
        const int x2 = cell.left() + metrics.horizontalAdvance(shown.left(before + inside));
        // At least a pixel wide, so characters without an advance still get a box.
        rects.append(QRect(x1, cell.top(), std::max(1, x2 - x1), cell.height()));
    }
    return rects;
}
