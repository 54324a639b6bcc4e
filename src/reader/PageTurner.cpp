#include "reader/PageTurner.h"

#include "platform/BookTextCodec.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "reader/ShownText.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>

PageTurner::PageTurner(ReaderSession &session, PageView *view, QAbstractItemView *pageList, PageListModel *rows,
                       QObject *parent)
    : QObject(parent), m_session(session), m_view(view), m_pageList(pageList), m_rows(rows)
{
    connect(&session, &ReaderSession::bookOpened, this, &PageTurner::showBook);
    connect(&session, &ReaderSession::pagesRewrapped, this, &PageTurner::showBook);
    connect(&session, &ReaderSession::pagesAppended, this, &PageTurner::addPages);
    connect(&session, &ReaderSession::pagesFilled, this, [this](int from, int to) {
        m_view->redrawPages(from, to);
        m_rows->refreshRows(from, to);
    });
    connect(&session, &ReaderSession::pageRequested, this, &PageTurner::selectRow);
    connect(&session, &ReaderSession::bookShown, this, &PageTurner::settle);
    connect(&session, &ReaderSession::firstPageLinesAhead, this,
            [this](const PageModel *pages, int page, int from, int to) { listAhead(*pages, page, from, to); });
    connect(&session, &ReaderSession::pageChanged, view, &PageView::redrawPage);
    connect(&session, &ReaderSession::currentPageChanged, this,
            [this](int, int current) { followCurrentPage(current); });
    connect(&session.shownText(), &ShownText::scriptChanged, this, &PageTurner::showScript);
    connect(view, &PageView::pageAcrossMiddleChanged, this, &PageTurner::pageAcrossMiddle);
    connect(pageList->selectionModel(), &QItemSelectionModel::currentChanged, this, &PageTurner::rowSelected);
}

void PageTurner::showBook()
{
    const PageModel &pages = m_session.pages();
    m_view->setGuard(-1);
    m_view->suspendRangeUpdates();
    QScopedValueRollback<bool> following(m_rowsFollowing, true);
    auto closeBatch = qScopeGuard([this] {
        m_view->resumeRangeUpdates();
        m_view->setGuard(0);
    });

    const int count = pages.pageCount();
    m_view->setPageCount(count);
    if (count > 0)
        m_view->setPageSize(QSize(pages.width(0), pages.height(0)));
    m_view->setHorizontalPosition(0);
    m_view->setVerticalPosition(0);
    int top = PageView::kGap;
    for (int i = 0; i < count; ++i)
        top = m_view->createPageSurface(i, i < 10 || i == count - 1, top);
    m_rows->setRows(count, [&pages](int page) { return BookText::toUnicode(pages.firstTextLine(page)); });
    // A book kept in another script shows its rows in it from the first.
    if (m_session.shownText().script() != ShownText::Script::AsDecoded)
        showScript();
}

void PageTurner::addPages(int from, int to)
{
    // The rows and slots of a book shown while it is split fill in; the pages in view stay put.
    m_view->growPageCount(to);
    for (int i = from; i < std::min(to, 10); ++i)
        m_view->createPageSurface(i, true, 0);
    m_view->ensurePageSurfaces(std::max(0, m_session.currentPage() - 1));
    m_rows->growRows(to);
}

void PageTurner::showScript()
{
    m_pageList->setUpdatesEnabled(false);
    const auto bracket = qScopeGuard([this] { m_pageList->setUpdatesEnabled(true); });
    // The rows' first lines are converted as the list shows them, from the book's own text: one
    // conversion per row, however many scripts were shown before.
    const ShownText &shown = m_session.shownText();
    if (shown.script() == ShownText::Script::AsDecoded)
        m_rows->setCaptionFilter({});
    else
        m_rows->setCaptionFilter([&shown](const QString &text) { return shown.caption(text); });
}

void PageTurner::listAhead(const PageModel &pages, int page, int fromRow, int toRow) const
{
    // The rows shown first have their lines measured while the book still loads, a few rows a turn,
    // so the list's first paint finds their glyphs loaded: loading them was a third of that paint.
    // The list shows its first rows, or those ending at the page shown first.
    const QFontMetrics metrics(m_pageList->font());
    const int shown = m_pageList->viewport()->height() / std::max(1, metrics.height()) + 1;
    const int first = std::max(0, page - shown + 1);
    const int end = std::min({pages.pageCount(), first + shown, first + toRow});
    for (int i = first + std::max(0, fromRow); i < end; ++i)
        metrics.horizontalAdvance(BookText::toUnicode(pages.firstTextLine(i)));
}

void PageTurner::settle()
{
    // The open's messages have most often drawn the new book already: what they drew is shown again.
    m_view->repaintKeepingDrawn();
    // The previous book's current page must not survive the open.
    m_view->evaluateMiddle();
}

void PageTurner::selectRow(int row)
{
    const QModelIndex index = m_rows->index(row, 0);
    m_pageList->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_pageList->scrollTo(index);
}

void PageTurner::goToPage(int index)
{
    if (!m_turning)
        emit jumping();
    m_view->ensurePageSurfaces(index);
    m_view->scrollPageIntoView(index, 20, 20);
}

void PageTurner::pageAcrossMiddle(int page)
{
    m_session.setCurrentPage(page + 1);
}

void PageTurner::followCurrentPage(int current)
{
    const int page = current - 1;
    if (page < 0 || page >= m_rows->rowCount() || m_pageList->selectionModel()->currentIndex().row() == page)
        return;
    QScopedValueRollback<bool> following(m_rowsFollowing, true);
    selectRow(page);
}

void PageTurner::rowSelected(const QModelIndex &current)
{
    if (!current.isValid() || m_rowsFollowing)
        return;
    const int n = current.row() + 1;
    if (n == m_session.currentPage())
        return;
    goToPage(n - 1);
}

void PageTurner::firstPage()
{
    if (m_rows->rowCount() > 0)
        selectRow(0);
}

void PageTurner::previousPage()
{
    const int t = m_session.currentPage() - 1;
    QScopedValueRollback<bool> turning(m_turning, true);
    if (t > 0 && t <= m_rows->rowCount())
        selectRow(t - 1);
}

void PageTurner::nextPage()
{
    const int t = m_session.currentPage() + 1;
    QScopedValueRollback<bool> turning(m_turning, true);
    if (t > 0 && t <= m_rows->rowCount())
        selectRow(t - 1);
}

void PageTurner::lastPage()
{
    const int rows = m_rows->rowCount();
    if (rows > 0)
        selectRow(rows - 1);
}
