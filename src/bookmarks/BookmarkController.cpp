#include "bookmarks/BookmarkController.h"

#include "bookmarks/BookmarkStore.h"
#include "bookmarks/ConfirmMarkDialog.h"
#include "bookmarks/MarkCaptions.h"
#include "bookmarks/MarkRecord.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "platform/StepTrace.h"
#include "reader/PageListModel.h"
#include "reader/ReaderSession.h"
#include "settings/SettingsStore.h"
#include "text/PageModel.h"
#include "text/PagePositions.h"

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

BookmarkController::BookmarkController(ReaderSession &session, const SettingsStore &settings, PageListModel *rows,
                                       QMenu *markList, QMenu *goToMarkMenu, QWidget *parent)
    : QObject(parent), m_session(session), m_settings(settings), m_rows(rows), m_markList(markList),
      m_goToMarkMenu(goToMarkMenu), m_parent(parent)
{
    // Every entry of both menus runs the jump; the placeholder's does nothing.
    for (QMenu *menu : {markList, goToMarkMenu})
        connect(menu, &QMenu::triggered, this, &BookmarkController::goToMark);
    connect(&session, &ReaderSession::bookClosing, this, &BookmarkController::saveMarks);
    connect(&session, &ReaderSession::bookOpened, this, &BookmarkController::restoreMarks);
}

void BookmarkController::saveMarks()
{
    const QString identity = m_session.digest();
    if (identity.isEmpty())
        return;
    StepTrace::step(QStringLiteral("SaveBookMark ") + identity);
    const PageModel &pages = m_session.pages();
    QVector<bool> marked(pages.pageCount());
    for (int i = 0; i < pages.pageCount(); ++i)
        marked[i] = pages.bookmarked(i);
    const QByteArray record = MarkRecord::buildRecord(PagePositions::starts(pages), marked, m_session.currentPage());

    const BookmarkStore store(AppPaths::markFile());
    const BookmarkStore::SaveResult result =
        store.save(identity.toLatin1(), record, recordBytes(m_session.loadedMark()));
    if (!result.failed()) {
        // What the file now holds: a second save of the same state writes nothing.
        m_session.setLoadedMark(QString::fromLatin1(record));
        return;
    }
    // Every later open and the close would fail the same way: one message is enough.
    if (m_writeFailureReported)
        return;
    m_writeFailureReported = true;
    MessageBoxes::notice(m_parent, result.message);
}

void BookmarkController::restoreMarks(bool noLocate)
{
    const BookmarkStore store(AppPaths::markFile());
    const QByteArray record = store.readRecord(m_session.digest().toLatin1());
    m_session.setLoadedMark(QString::fromLatin1(record));

    PageModel &pages = m_session.pages();
    const bool locate = !noLocate && m_settings.options().AutoLocation;
    const MarkRecord::Restore plan =
        MarkRecord::planRestore(record, PagePositions::starts(pages), pages.lastSourceLine(), locate);

    QMenu *menu = m_markList;
    const QList<QAction *> old = menu->actions();
    for (QAction *entry : old) {
        menu->removeAction(entry);
        delete entry;
    }
    const int rows = m_rows->rowCount();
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
    syncGoToMarkMenu();
    if (plan.pageToShow >= 0)
        m_session.requestPage(plan.pageToShow);
}

void BookmarkController::toggleMark()
{
    if (m_session.pages().pageCount() == 0) {
        MessageBoxes::notice(m_parent, kNoBookOpen);
        return;
    }
    const int n = m_session.currentPage();
    PageListModel *rows = m_rows;
    if (n <= 0 || rows->rowCount() < n)
        return;
    const int page = n - 1;
    QMenu *menu = m_markList;

    if (rows->row(page).imageIndex == 1) {
        if (MessageBoxes::ask(m_parent, QStringLiteral("确实要取消该页的书签吗？"))) {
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
            m_session.notifyPageChanged(page);
        }
    } else if (confirmSetMark(page)) {
        markPage(page, true);
        const QList<QAction *> entries = menu->actions();
        if (entries.size() == 1 && tagOf(entries.first()) < 0)
            fillEntry(entries.first(), page);
        else
            insertEntry(page);
        m_session.notifyPageChanged(page);
    }
    syncGoToMarkMenu();
}

bool BookmarkController::confirmSetMark(int page) const
{
    const QString book = m_session.digest();
    if (!ConfirmMarkDialog::run(m_parent))
        return false;
    // The dialog's loop lets queued work run (a drop opens a book): the answer holds only for
    // the page it was asked about.
    return m_session.digest() == book && page < m_rows->rowCount() && m_rows->row(page).imageIndex == 0;
}

void BookmarkController::deleteAllMarks()
{
    PageModel &pages = m_session.pages();
    if (pages.pageCount() == 0) {
        MessageBoxes::notice(m_parent, kNoBookOpen);
        return;
    }
    if (!MessageBoxes::ask(m_parent, QStringLiteral("确实要删除所有的书签吗？")))
        return;
    for (int page = 0; page < pages.pageCount(); ++page) {
        if (!pages.bookmarked(page))
            continue;
        markPage(page, false);
        m_session.notifyPageChanged(page);
    }
    QMenu *menu = m_markList;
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
    syncGoToMarkMenu();
}

void BookmarkController::goToMark(QAction *entry)
{
    if (!entry || !entry->property(kJumps).toBool())
        return;
    const int t = tagOf(entry);
    if (t < 0 || t >= m_rows->rowCount())
        return;
    m_session.requestPage(t);
}

void BookmarkController::syncGoToMarkMenu()
{
    const QList<QAction *> source = m_markList->actions();
    QMenu *copy = m_goToMarkMenu;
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
    const PageListModel *rows = m_rows;
    QString caption = MarkCaptions::markMenuCaption(rows->caption(page), rows->row(page).firstLine);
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
    m_session.pages().setBookmarked(page, on);
    m_rows->setImageIndex(page, on ? 1 : 0);
}

void BookmarkController::insertEntry(int page)
{
    QMenu *menu = m_markList;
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
