#pragma once

#include <QObject>

class BookmarkList;
class QAction;
class QMenu;

// A menu that shows the bookmark list: one entry per bookmark, in page order, its caption as the
// list gives it and its page as its tag (the action's data); with no bookmark, the one entry "无"
// (tag -1) that jumps nowhere. The entries follow every change of the list, keeping their actions
// where they can: the placeholder becomes the first bookmark's entry and comes back after the last.
class BookmarkMenu final : public QObject
{
    Q_OBJECT
public:
    // Takes over menu's entries (the placeholder the layout made) and shows list in it from now on.
    BookmarkMenu(const BookmarkList &list, QMenu *menu, QObject *parent = nullptr);

    QMenu *menu() const
    {
        return m_menu;
    }

signals:
    // A bookmark entry was chosen: page is its 0-based page.
    void pageChosen(int page);

private:
    void rebuild();
    void entryTriggered(QAction *entry);

    const BookmarkList &m_list;
    QMenu *m_menu;
};
