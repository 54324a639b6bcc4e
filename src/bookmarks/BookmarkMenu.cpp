#include "bookmarks/BookmarkMenu.h"

#include "reader/BookmarkList.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kNone = QStringLiteral("无");
// Marks an entry whose click jumps (a bookmark), as opposed to the placeholder and any entry
// another part put in the menu.
const char kJumps[] = "pagelarkJumps";
} // namespace

BookmarkMenu::BookmarkMenu(const BookmarkList &list, QMenu *menu, QObject *parent)
    : QObject(parent), m_list(list), m_menu(menu)
{
    connect(menu, &QMenu::triggered, this, &BookmarkMenu::entryTriggered);
    connect(&list, &BookmarkList::modelReset, this, &BookmarkMenu::rebuild);
    connect(&list, &BookmarkList::rowsInserted, this, &BookmarkMenu::rebuild);
    connect(&list, &BookmarkList::rowsRemoved, this, &BookmarkMenu::rebuild);
    connect(&list, &BookmarkList::dataChanged, this, &BookmarkMenu::rebuild);
    rebuild();
}

void BookmarkMenu::rebuild()
{
    // The entries are rewritten in place, one action per row; actions past the rows go.
    const QList<QAction *> entries = m_menu->actions();
    const int rows = m_list.count();
    const qsizetype wanted = rows > 0 ? rows : 1;
    for (qsizetype i = 0; i < wanted; ++i) {
        QAction *entry = i < entries.size() ? entries[i] : m_menu->addAction(QString());
        if (rows == 0) {
            entry->setText(kNone);
            entry->setData(-1);
            entry->setProperty(kJumps, false);
            continue;
        }
        // A menu takes "&" for a shortcut mark; the caption shows the page's text as it is.
        QString caption = m_list.captionAt(int(i));
        caption.replace(u'&', QStringLiteral("&&"));
        entry->setText(caption);
        entry->setData(m_list.pageAt(int(i)));
        entry->setProperty(kJumps, true);
    }
    for (qsizetype i = entries.size() - 1; i >= wanted; --i) {
        m_menu->removeAction(entries[i]);
        delete entries[i];
    }
}

void BookmarkMenu::entryTriggered(QAction *entry)
{
    if (entry && entry->property(kJumps).toBool())
        emit pageChosen(entry->data().toInt());
}
