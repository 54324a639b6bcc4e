#include "bookmarks/BookmarkController.h"

#include "bookmarks/BookmarkStore.h"
#include "bookmarks/MarkCaptions.h"
#include "bookmarks/MarkRecord.h"
#include "text/PagePositions.h"
#include "bookmarks/TFrmConfim.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "reader/PageListModel.h"
#include "text/PageModel.h"
#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kNoBookOpen = QStringLiteral("请先打开一个文件");
const QString kNone = QStringLiteral("无");
// Marks an entry whose click jumps (a bookmark), as opposed to the placeholder.
const char kJumps[] = "pagelarkJumps";

int tagOf(const QAction *entry)
{
    bool ok = false;
    const int tag = entry->data().toInt(&ok);
    return ok ? tag : -1;
}

// Records are ASCII (digits, "/", "|", "^"); Latin-1 keeps any other byte of a foreign record
// as it was, so the comparison with the record about to be written stays byte-exact.
QByteArray recordBytes(const QString &text)
{
    return text.toLatin1();
}
} // namespace

BookmarkController::BookmarkController(TFrmPagelark &window) : m_window(window)
{
    // Every entry of both menus runs the jump; the placeholder's does nothing.
    for (QMenu *menu : {window.PopupMenuMark, window.M_GoToMark})
        QObject::connect(menu, &QMenu::triggered, &window, [this](QAction *entry) { GoToMarkClick(entry); });
}

QString BookmarkController::markFilePath()
{
    return AppPaths::AppPath() + QStringLiteral("Data/Mark.dat");
}

void BookmarkController::SaveBookMark(const QString &identity)
{
    const PageModel &pages = m_window.pages();
    QVector<bool> marked(pages.pageCount());
    for (int i = 0; i < pages.pageCount(); ++i)
        marked[i] = pages.bookmarked(i);
    const QByteArray record = MarkRecord::buildRecord(PagePositions::starts(pages), marked, m_window.CurrentPage);

    const BookmarkStore store(markFilePath());
    const BookmarkStore::SaveResult result = store.save(identity.toLatin1(), record, recordBytes(m_window.LoadedMark));
    if (!result.failed()) {
        // What the file now holds: a second save of the same state writes nothing.
        m_window.LoadedMark = QString::fromLatin1(record);
        return;
    }
    // Every later open and the close would fail the same way: one message is enough.
    if (m_writeFailureReported)
        return;
    m_writeFailureReported = true;
    MessageBoxes::notice(&m_window, result.message);
}

int BookmarkController::RestoreMarks(bool NoLocate)
{
    const BookmarkStore store(markFilePath());
    const QByteArray record = store.ReadBookMark(m_window.BookId.toLatin1());
    m_window.LoadedMark = QString::fromLatin1(record);

    PageModel &pages = m_window.pages();
    const bool locate = !NoLocate && m_window.AutoLocation;
    const MarkRecord::Restore plan = MarkRecord::planRestore(record, PagePositions::starts(pages), pages.lastSourceLine(), locate);

    QMenu *menu = m_window.PopupMenuMark;
    const QList<QAction *> old = menu->actions();
    for (QAction *entry : old) {
        menu->removeAction(entry);
        delete entry;
    }
    const int rows = m_window.pageListModel()->rowCount();
    for (const int page : plan.markedPages) {
        // A page named twice by a hand-edited record gets one entry.
        if (page >= rows || pages.bookmarked(page))
            continue;
        markPage(page, true);
        insertEntry(page);
    }
    if (menu->actions().isEmpty()) {
        QAction *placeholder = menu->addAction(kNone);
        makePlaceholder(placeholder);
    }
    SyncGoToMarkMenu();
    return plan.pageToShow;
}

void BookmarkController::M_SetMarkClick()
{
    if (m_window.pages().pageCount() == 0) {
        MessageBoxes::notice(&m_window, kNoBookOpen);
        return;
    }
    const int n = m_window.CurrentPage;
    PageListModel *rows = m_window.pageListModel();
    if (n <= 0 || rows->rowCount() < n)
        return;
    const int page = n - 1;
    QMenu *menu = m_window.PopupMenuMark;

    if (rows->row(page).imageIndex == 1) {
        if (MessageBoxes::ask(&m_window, QStringLiteral("确实要取消该页的书签吗？"))) {
            markPage(page, false);
            const QList<QAction *> entries = menu->actions();
            for (QAction *entry : entries) {
                if (tagOf(entry) != page)
                    continue;
                if (entries.size() == 1) {
                    makePlaceholder(entry);
                } else {
                    menu->removeAction(entry);
                    delete entry;
                }
                break;
            }
            m_window.ScrollBoxPages->redrawPage(page);
        }
    } else if (confirmSetMark(page)) {
        markPage(page, true);
        const QList<QAction *> entries = menu->actions();
        if (entries.size() == 1 && tagOf(entries.first()) < 0)
            fillEntry(entries.first(), page);
        else
            insertEntry(page);
        m_window.ScrollBoxPages->redrawPage(page);
    }
    SyncGoToMarkMenu();
}

bool BookmarkController::confirmSetMark(int page) const
{
    const QString book = m_window.BookId;
    if (!ConfirmSetMark(&m_window))
        return false;
    // The dialog's loop lets queued work run (a drop opens a book): the answer holds only for
    // the page it was asked about.
    return m_window.BookId == book && page < m_window.pageListModel()->rowCount() &&
           m_window.pageListModel()->row(page).imageIndex == 0;
}

void BookmarkController::M_DelAllMarkClick()
{
    PageModel &pages = m_window.pages();
    if (pages.pageCount() == 0) {
        MessageBoxes::notice(&m_window, kNoBookOpen);
        return;
    }
    if (!MessageBoxes::ask(&m_window, QStringLiteral("确实要删除所有的书签吗？")))
        return;
    for (int page = 0; page < pages.pageCount(); ++page) {
        if (!pages.bookmarked(page))
            continue;
        markPage(page, false);
        m_window.ScrollBoxPages->redrawPage(page);
    }
    QMenu *menu = m_window.PopupMenuMark;
    QList<QAction *> entries = menu->actions();
    if (entries.isEmpty()) {
        menu->addAction(kNone);
        entries = menu->actions();
    }
    makePlaceholder(entries.first());
    for (qsizetype i = entries.size() - 1; i >= 1; --i) {
        menu->removeAction(entries[i]);
        delete entries[i];
    }
    SyncGoToMarkMenu();
}

void BookmarkController::GoToMarkClick(QAction *entry)
{
    if (!entry || !entry->property(kJumps).toBool())
        return;
    const int t = tagOf(entry);
    if (t < 0 || t >= m_window.pageListModel()->rowCount())
        return;
    m_window.selectPageRow(t);
}

void BookmarkController::SyncGoToMarkMenu()
{
    const QList<QAction *> source = m_window.PopupMenuMark->actions();
    QMenu *copy = m_window.M_GoToMark;
    QList<QAction *> target = copy->actions();
    for (qsizetype i = 0; i < source.size(); ++i) {
        QAction *entry = i < target.size() ? target[i] : copy->addAction(QString());
        entry->setText(source[i]->text());
        entry->setData(source[i]->data());
        entry->setProperty(kJumps, source[i]->property(kJumps));
    }
    for (qsizetype i = target.size() - 1; i >= source.size(); --i) {
        copy->removeAction(target[i]);
        delete target[i];
    }
}

void BookmarkController::fillEntry(QAction *entry, int page) const
{
    const PageListModel *rows = m_window.pageListModel();
    QString caption = MarkCaptions::MarkMenuCaption(rows->caption(page), rows->row(page).firstLine);
    // A menu takes "&" for a shortcut mark; the caption shows the page's text as it is.
    caption.replace(u'&', QStringLiteral("&&"));
    entry->setText(caption);
    entry->setData(page);
    entry->setProperty(kJumps, true);
}

void BookmarkController::makePlaceholder(QAction *entry)
{
    entry->setText(kNone);
    entry->setData(-1);
    entry->setProperty(kJumps, false);
}

void BookmarkController::markPage(int page, bool on)
{
    m_window.pages().setBookmarked(page, on);
    m_window.pageListModel()->setImageIndex(page, on ? 1 : 0);
}

void BookmarkController::insertEntry(int page)
{
    QMenu *menu = m_window.PopupMenuMark;
    QAction *before = nullptr;
    for (QAction *entry : menu->actions()) {
        if (tagOf(entry) > page) {
            before = entry;
            break;
        }
    }
    auto *entry = new QAction(menu);
    fillEntry(entry, page);
    menu->insertAction(before, entry);
}
