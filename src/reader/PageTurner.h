#pragma once

#include <QObject>

class PageListModel;
class PageModel;
class PageView;
class QModelIndex;
class QAbstractItemView;
class ReaderSession;

// Keeps the page view, the page list and the session's current page in step: the page across the
// view's middle is the current page and the selected row; a selected row brings its page into view;
// a page asked for (a bookmark, a chapter, go-to) is selected. Builds the view's surfaces and the
// list's rows when a book opens; the rows show their first lines in the script the pages show.
class PageTurner final : public QObject
{
    Q_OBJECT
public:
    PageTurner(ReaderSession &session, PageView *view, QAbstractItemView *pageList, PageListModel *rows,
               QObject *parent);

    // Selects a page-list row and scrolls it into view; the selection then moves the page view.
    void selectRow(int row);
    // Brings page index into view, 20 pixels in from the view's edges (the list follows).
    void goToPage(int index);

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

signals:
    // The view is about to jump to another page (a row chosen, go-to, a bookmark, a search hit, the
    // first or last page): its place can still be read. A turn to the next or previous page is no jump.
    void jumping();

private:
    void showBook();
    void addPages(int from, int to);
    void showScript();
    void settle();
    void listAhead(const PageModel &pages, int page, int fromRow, int toRow) const;
    void pageAcrossMiddle(int page);
    void followCurrentPage(int current);
    void rowSelected(const QModelIndex &current);

    ReaderSession &m_session;
    PageView *m_view;
    QAbstractItemView *m_pageList;
    PageListModel *m_rows;
    bool m_rowsFollowing = false; // while set, a selected row does not move the view
    bool m_turning = false;       // while set, the view moves by a page: no jump
};
