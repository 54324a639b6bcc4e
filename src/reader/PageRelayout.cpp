#include "reader/PageRelayout.h"

#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "text/PageModel.h"

#include <QScopeGuard>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>
#include <optional>

int PageRelayout::scaleHalfEven(int value, int newSize, int oldSize)
{
    if (oldSize <= 0)
        return value;
    const qint64 num = qint64(value) * newSize;
    const qint64 den = oldSize;
    qint64 q = num / den; // towards zero
    const qint64 twiceRest = 2 * std::llabs(num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        q += num < 0 ? -1 : 1;
    return int(q);
}

void PageRelayout::fitPages(ReaderSession &session, PageView &view, const PageGeometry &geometry)
{
    const PageModel &pages = session.pages();
    const int currentPage = session.currentPage();
    const int count = pages.pageCount();
    if (count == 0)
        return;
    const int c = currentPage;
    const bool keepPage = c >= 1 && c <= count && view.hasSurface(c - 1);
    const QRect old = keepPage ? view.surfaceRect(c - 1) : QRect();
    const int oldW = pages.width(0);
    const int oldH = pages.height(0);
    // Lines cut again move across pages: the place kept is the line at the view's top.
    const bool rewrap = !(geometry.wrap == pages.wrapRules());
    std::optional<LinePosition> topLine;
    int topLineY = 0; // that line's top, from the view's top
    if (keepPage && rewrap) {
        const PageGeometry &before = session.pageGeometry();
        const int advance = std::max(1, before.textHeight + before.lineSpacing);
        const int page = c - 1;
        const int pageTop = old.top() + pages.topMargin(page);
        const int line = std::clamp((-pageTop) / advance, 0, std::max(0, pages.lineCount(page) - 1));
        topLine = pages.linePos(page, line);
        topLineY = pageTop + line * advance;
    }

    // Passing through the top of the book on the way must neither create surfaces there nor make
    // page 1 current for a moment; the guard and the blocked signals are put back in every case.
    const int previousGuard = view.guard();
    view.setGuard(-1);
    QSignalBlocker quiet(&view);
    view.suspendRangeUpdates();
    bool suspended = true;
    auto restore = qScopeGuard([&] {
        if (suspended)
            view.resumeRangeUpdates();
        view.setGuard(previousGuard);
    });

    view.setVerticalPosition(0);
    view.setHorizontalPosition(0);
    session.relayout(geometry);
    // Surfaces sit at their slots 20 + i * (H + 20) by construction, so the new size moves them.
    view.setPageSize(QSize(pages.width(0), pages.height(0)));

    // The range must follow the new page sizes before the view scrolls: clamped against the old
    // range, a reader past the old end of the book would land on an earlier page.
    suspended = false;
    view.resumeRangeUpdates();
    if (topLine) {
        const int page = std::max(0, pages.pageAt(*topLine));
        const int line = std::max(0, pages.lineAt(page, *topLine));
        const int lineTop = pages.topMargin(page) + line * (geometry.textHeight + geometry.lineSpacing);
        view.ensurePageSurfaces(page);
        view.setHorizontalPosition(0);
        view.setVerticalPosition(view.slotTop(page) + lineTop - topLineY);
    } else if (keepPage) {
        view.scrollPageIntoView(c - 1, scaleHalfEven(old.left(), pages.width(0), oldW),
                                scaleHalfEven(old.top(), pages.height(0), oldH));
    }
    restore.dismiss();
    view.setGuard(previousGuard);
    quiet.unblock();

    // What a scroll does once the view is free again: surfaces near the view, then the page
    // across the middle line.
    const int pitch = pages.height(0) + PageView::kGap;
    if (previousGuard >= 0 && pitch > 0)
        view.ensurePageSurfaces(view.verticalPosition() / pitch + 1);
    view.evaluateMiddle();
}
