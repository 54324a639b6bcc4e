#pragma once

#include <QString>

class QAction;
class QMenu;
class TFrmPagelark;

// The bookmarks of the open book as the reader window shows them: the pages' flags, the
// page-list icons, the two bookmark menus, and the record kept in Data/Mark.dat.
// Works on the window's public state; the window's handlers delegate here.
class BookmarkController final
{
public:
    explicit BookmarkController(TFrmPagelark &window);

    // AppPath + "Data/Mark.dat".
    static QString markFilePath();

    // Stores the record of the open pages under identity. A failed write is reported once per
    // window; the caller goes on either way.
    void SaveBookMark(const QString &identity);
    // Puts the stored bookmarks of BookId back on the pages, rows and menus; gives the index of
    // the page to show (0, the page last read, or -1 when that position names no page).
    int RestoreMarks(bool NoLocate);

    void M_SetMarkClick();
    void M_DelAllMarkClick();
    // The action of every bookmark entry: its tag is the page index.
    void GoToMarkClick(QAction *entry);
    // Makes M_GoToMark an entry-by-entry copy of PopupMenuMark.
    void SyncGoToMarkMenu();

private:
    // The confirmation dialog; true on OK while the same book still shows page unmarked.
    bool confirmSetMark(int page) const;
    // Gives entry the caption and tag of page, and makes it a bookmark entry.
    void fillEntry(QAction *entry, int page) const;
    static void makePlaceholder(QAction *entry);
    void markPage(int page, bool on);
    // A new bookmark entry of page in PopupMenuMark, before the first entry of a later page.
    void insertEntry(int page);

    TFrmPagelark &m_window;
    bool m_writeFailureReported = false;
};
