#pragma once

#include <QObject>
#include <QString>

class PageListModel;
class QAction;
class QMenu;
class QWidget;
class ReaderSession;
class SettingsStore;

// The bookmarks of the open book as the reader shows them: the pages' flags, the page-list icons,
// the two bookmark menus (the bookmark button's list and its copy in the bookmark menu), and the
// record kept in Data/Mark.dat. Follows the session: the record is kept before a book is replaced
// and restored when one opens.
class BookmarkController final : public QObject
{
    Q_OBJECT
public:
    // parent receives the questions and messages.
    BookmarkController(ReaderSession &session, const SettingsStore &settings, PageListModel *rows, QMenu *markList,
                       QMenu *goToMarkMenu, QWidget *parent);

    // Stores the record of the open pages under the open book's identity. A failed write is
    // reported once per window; the caller goes on either way.
    void saveMarks();
    // Puts the stored bookmarks of the open book back on the pages, rows and menus, and asks for
    // the page to show (the first, or the page last read unless noLocate).
    void restoreMarks(bool noLocate);

    // Sets or (after a question) removes the bookmark of the page being read.
    void toggleMark();
    void deleteAllMarks();
    // The action of every bookmark entry: its tag is the page index.
    void goToMark(QAction *entry);

private:
    // Makes the bookmark menu's list an entry-by-entry copy of the button's.
    void syncGoToMarkMenu();
    // The confirmation dialog; true on OK while the same book still shows page unmarked.
    bool confirmSetMark(int page) const;
    // Gives entry the caption and tag of page, and makes it a bookmark entry.
    void fillEntry(QAction *entry, int page) const;
    static void makePlaceholder(QAction *entry);
    void markPage(int page, bool on);
    // A new bookmark entry of page in PopupMenuMark, before the first entry of a later page.
    void insertEntry(int page);

    ReaderSession &m_session;
    const SettingsStore &m_settings;
    PageListModel *m_rows;
    QMenu *m_markList;
    QMenu *m_goToMarkMenu;
    QWidget *m_parent;
    bool m_writeFailureReported = false;
};
