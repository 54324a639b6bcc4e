/*
 * Fills a flat tree widget with text files and opens the chosen one in the reader session.
 * Folders, history picks, dialogs and drops end in replaceRows or addFiles, which build rows that
 * carry their full path as item data. Presses, Enter and drags arrive through one event filter,
 * which notes the row concerned in m_fileItem before a command uses it. m_fileItem does not own
 * its row and is cleared when that row goes. registerDropTargets must run once before drags, and
 * Enter in the list, reach the filter.
 */
#include "library/FileListController.h"

#include "history/Histories.h"
#include "history/HistoryList.h"
#include "library/DropCollector.h"
#include "library/FolderListing.h"
#include "library/ShellActions.h"
#include "platform/AppPaths.h"
#include "platform/IconFactory.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/NativePath.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

namespace {
// Column 0 shows just the file name, so the full path that the commands need is kept under this
// role.
constexpr int kPathRole = Qt::UserRole;

// Keeps the list from repainting row by row while many rows change.
class UpdateBatch
{
public:
    // Remembers the earlier state instead of assuming it was on, so a batch inside another does
    // not switch repainting back on too early.
    explicit UpdateBatch(QWidget *widget) : m_widget(widget), m_wasEnabled(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdateBatch()
    {
        m_widget->setUpdatesEnabled(m_wasEnabled);
    }
    UpdateBatch(const UpdateBatch &) = delete;
    UpdateBatch &operator=(const UpdateBatch &) = delete;

private:
    QWidget *m_widget;
    bool m_wasEnabled;
};
} // namespace

FileListController::FileListController(ReaderSession &session, Histories &histories, QTreeWidget *list, QMenu *rowMenu,
                                       PageView *pageView, std::function<bool()> autoScrollRuns, QWidget *parent)
    : QObject(parent), m_session(session), m_histories(histories), m_list(list), m_rowMenu(rowMenu),
      m_pageView(pageView), m_autoScrollRuns(std::move(autoScrollRuns)), m_parent(parent),
      m_textFileIcon(IconFactory::icon(IconFactory::Glyph::TextFile))
{
    // Mouse events of a scroll area go to its viewport, so a filter on the list itself would not
    // see the presses.
    list->viewport()->installEventFilter(this);
    // openFileItem ignores the item the signal carries and uses m_fileItem. The event filter sees
    // the double-click before the list does, so the row is already set when this signal comes.
    connect(list, &QTreeWidget::itemDoubleClicked, this, &FileListController::openFileItem);
    connect(&histories, &Histories::fileChosen, this, &FileListController::historyFileChosen);
    connect(&histories, &Histories::folderChosen, this, &FileListController::historyFolderChosen);
    // The row under the last press must never outlive its row, however the row goes.
    connect(list->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, list](const QModelIndex &parent, int first, int last) {
                // The files are top-level rows, so a removal below a valid parent cannot concern
                // m_fileItem.
                if (!m_fileItem || parent.isValid())
                    return;
                // The signal comes before the removal, so the item can still be looked up. With
                // rows 2 to 4 going, a pressed row 3 is forgotten and a pressed row 5 is kept.
                const int row = list->indexOfTopLevelItem(m_fileItem);
                if (row >= first && row <= last)
                    m_fileItem = nullptr;
            });
    // Clearing the list resets the model without announcing removed rows, so the handler above
    // would not notice it.
    connect(list->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_fileItem = nullptr; });
}

QTreeWidgetItem *FileListController::fileItem() const
{
    return m_fileItem;
}

QString FileListController::rowPath(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

QString FileListController::fileItemPath() const
{
    return rowPath(m_fileItem);
}

bool FileListController::autoScrollRuns() const
{
    // Calling an empty std::function throws, so it is tested first; without one, auto-scroll
    // counts as not running.
    return m_autoScrollRuns && m_autoScrollRuns();
}

// ---- Filling the list ------------------------------------------------------------------------

QTreeWidgetItem *FileListController::newRow(const QString &path, const QString &size) const
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, QFileInfo(path).fileName());
    item->setText(1, size);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kPathRole, path);
    item->setIcon(0, m_textFileIcon);
    return item;
}

void FileListController::replaceRows(const QStringList &paths, const QStringList &sizes)
{
    QTreeWidget *list = m_list;
    UpdateBatch batch(list);
    list->clear();
    m_fileItem = nullptr;
    QList<QTreeWidgetItem *> rows;
    rows.reserve(paths.size());
    // value() gives an empty text when there are fewer sizes than paths, where at() would go out
    // of range.
    for (qsizetype i = 0; i < paths.size(); ++i)
        rows.append(newRow(paths.at(i), sizes.value(i)));
    // The list takes ownership of the rows here, and adding them in one call keeps row numbers
    // equal to indexes in paths.
    list->addTopLevelItems(rows);
}

void FileListController::openFirstRow()
{
    QTreeWidget *list = m_list;
    QTreeWidgetItem *first = list->topLevelItem(0);
    // topLevelItem gives null for an empty list, so there is nothing to select or open.
    if (!first)
        return;
    list->setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollToItem(first);
    m_session.open(rowPath(first), false);
}

void FileListController::openFolder(const QString &folder)
{
    if (!NativePath::isDir(folder))
        return;
    // With the slash added, "/books" and "/books/" are listed and remembered under one spelling.
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList paths;
    QStringList sizes;
    // Listing into local lists first leaves the present rows and the open book alone when the
    // folder turns out to hold no text files.
    FolderListing::listFolderTxt(dir, paths, sizes);
    if (paths.isEmpty()) {
        MessageBoxes::notice(m_parent, folder + QStringLiteral("\r\n文件夹中没有TXT文本文件"));
        return;
    }
    replaceRows(paths, sizes);
    openFirstRow();
    // The folder is remembered even when its first book could not be opened: its list is still useful.
    m_histories.addFolder(dir);
    m_pageView->setFocus(Qt::OtherFocusReason);
}

void FileListController::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QTreeWidget *list = m_list;
    QTreeWidgetItem *firstAdded = nullptr;
    {
        // The inner block ends the batch before the selection and the scroll, which then work on a
        // list that repaints again.
        UpdateBatch batch(list);
        QList<QTreeWidgetItem *> rows;
        rows.reserve(paths.size());
        // A path that is not a file still gets a row; its size of -1 comes out of sizeText as
        // "1KB".
        for (const QString &path : paths)
            rows.append(
                newRow(path, FolderListing::sizeText(NativePath::isFile(path) ? NativePath::fileSize(path) : -1)));
        firstAdded = rows.first();
        list->addTopLevelItems(rows);
    }
    list->setCurrentItem(firstAdded, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollToItem(firstAdded);
    const QString firstPath = paths.first();
    // A reader who picks a file wants to read it, also when the list already held rows; the
    // book already open is left as it is by the open itself.
    m_session.open(firstPath, false);
    m_pageView->setFocus(Qt::OtherFocusReason);
}

void FileListController::openDropped(const QStringList &paths)
{
    const DropCollector::Collected dropped = DropCollector::collect(paths);
    // Skipped paths are reported even when others in the same drop can be opened.
    if (!dropped.skipped.isEmpty())
        emit notice(DropCollector::skippedNotice(dropped.skipped));
    for (const QString &folder : dropped.folders)
        m_histories.addFolder(folder);
    // A folder is collected only when it gave at least one path, so with no paths the loop above
    // added nothing, and neither rows nor history have changed.
    if (dropped.paths.isEmpty())
        return;
    replaceRows(dropped.paths, dropped.sizes);
    openFirstRow();
    m_pageView->setFocus(Qt::OtherFocusReason);
}

void FileListController::chooseFiles()
{
    const QStringList files =
        ModalDialogs::openFiles(m_parent, QStringLiteral("打开文件"), QStringLiteral("文本文件(*.txt)"), startFolder());
    if (files.isEmpty())
        return;
    addFiles(files);
}

QString FileListController::startFolder() const
{
    // The folder of the book being read, else the last folder or book the reader went to.
    if (!m_session.path().isEmpty())
        return QFileInfo(m_session.path()).absolutePath();
    if (m_histories.folders().size() > 0)
        return m_histories.folders().at(0);
    if (m_histories.files().size() > 0)
        return QFileInfo(m_histories.files().at(0)).absolutePath();
    return {};
}

void FileListController::chooseFolder()
{
    const QString chosen = ModalDialogs::chooseFolder(m_parent, QStringLiteral("选择文件夹"), startFolder());
    if (!chosen.isEmpty())
        openFolder(chosen);
}

void FileListController::historyFileChosen(int tag)
{
    const QString path = liveHistoryEntry(m_histories.files(), tag);
    if (!path.isEmpty())
        addFiles({path});
}

void FileListController::reopenLastBook()
{
    // Reopening must not cut into a book that the session is still opening, and an empty history
    // has no entry 0.
    if (m_histories.files().size() == 0 || m_session.isOpening())
        return;
    const QString path = m_histories.files().at(0);
    // The kept path may be a name that is not UTF-8: only the system's bytes find it.
    if (!NativePath::isFile(path)) {
        emit notice(QStringLiteral("上次阅读的书不存在：") + path);
        return;
    }
    QStringList paths;
    QStringList sizes;
    FolderListing::listFolderTxt(AppPaths::withTrailingSeparator(QFileInfo(path).absolutePath()), paths, sizes);
    // Both sides are cleaned and compared as the system's bytes, so a kept "/books//a.txt" still
    // matches the listed "/books/a.txt".
    const QByteArray native = NativePath::encode(QDir::cleanPath(path));
    qsizetype row = -1;
    for (qsizetype i = 0; i < paths.size() && row < 0; ++i) {
        if (NativePath::encode(QDir::cleanPath(paths.at(i))) == native)
            row = i;
    }
    // A book whose name does not end in .txt is not in its folder's listing: it joins it.
    if (row < 0) {
        // The book goes after the sorted names: with three files listed it becomes the fourth row,
        // index 3. In an empty listing it gets index 0, so a row to select exists in every case.
        paths.append(path);
        sizes.append(FolderListing::sizeText(NativePath::fileSize(path)));
        row = paths.size() - 1;
    }
    replaceRows(paths, sizes);
    QTreeWidget *list = m_list;
    // replaceRows keeps the order of paths, so the index found above is also the row number.
    QTreeWidgetItem *item = list->topLevelItem(int(row));
    list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollToItem(item);
    m_session.open(rowPath(item), false);
    m_pageView->setFocus(Qt::OtherFocusReason);
}

void FileListController::historyFolderChosen(int tag)
{
    const QString path = liveHistoryEntry(m_histories.folders(), tag);
    if (!path.isEmpty())
        openFolder(path);
}

QString FileListController::liveHistoryEntry(const HistoryList &history, int tag)
{
    // The tag is an index into the history, and one that no longer fits gives an empty path, which
    // the callers treat as nothing to do.
    if (tag < 0 || tag >= history.size())
        return {};
    const QString path = history.at(tag);
    const bool folder = history.kind() == HistoryList::Kind::Folders;
    // The kind of history decides the test: a folder entry must still be a folder, a file entry
    // still a file.
    if (folder ? !NativePath::isDir(path) : !NativePath::isFile(path)) {
        MessageBoxes::notice(m_parent,
                             (folder ? QStringLiteral("文件夹不存在\r\n") : QStringLiteral("文件不存在\r\n")) + path);
        return {};
    }
    return path;
}

// ---- Commands on rows --------------------------------------------------------------------------

void FileListController::mouseDown(const QPoint &pos, Qt::MouseButton button)
{
    // Leaving before the lookup keeps m_fileItem as it was, and no menu appears while auto-scroll
    // runs.
    if (autoScrollRuns())
        return;
    QTreeWidget *list = m_list;
    // A press on the empty area below the rows gives null, which forgets the earlier row and turns
    // the row commands into no-ops.
    m_fileItem = list->itemAt(pos);
    // popup returns at once, so the chosen action runs later and relies on m_fileItem set just
    // above. The position is relative to the viewport and has to be mapped from there.
    if (button == Qt::RightButton && m_fileItem)
        m_rowMenu->popup(list->viewport()->mapToGlobal(pos));
}

void FileListController::openFileItem()
{
    if (autoScrollRuns() || !m_fileItem)
        return;
    const QString path = fileItemPath();
    // Choosing the book that is already open does nothing.
    if (path != m_session.path())
        m_session.open(path, false);
}

void FileListController::removeSelected()
{
    QTreeWidget *list = m_list;
    QList<QTreeWidgetItem *> selected = list->selectedItems();
    // Orders the selection from bottom to top: rows 1, 3 and 4 are deleted as 4, 3, 1, so a
    // deletion never shifts the rows still to go.
    std::sort(selected.begin(), selected.end(), [list](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return list->indexOfTopLevelItem(a) > list->indexOfTopLevelItem(b);
    });
    {
        UpdateBatch batch(list);
        // Deleting an item also takes it out of its tree, so no separate removal is needed.
        qDeleteAll(selected);
    }
    // The pressed row is forgotten even when it was not among the removed ones; a new press has to
    // choose it again.
    m_fileItem = nullptr;
}

void FileListController::openFileItemWithDesktop()
{
    if (m_fileItem)
        shellOpenFile(m_parent, fileItemPath());
}

void FileListController::openFileItemWithChooser()
{
    if (m_fileItem)
        openWithChooser(m_parent, fileItemPath());
}

void FileListController::showFileItemProperties()
{
    if (m_fileItem)
        showFileProperties(m_parent, fileItemPath());
}

// ---- Drops -------------------------------------------------------------------------------------

void FileListController::registerDropTargets()
{
    // The scroll areas get drags on their viewports; the areas themselves are listed as well for
    // drags that reach their frames.
    m_dropTargets = {m_pageView->viewport(), m_pageView, m_list->viewport(), m_list};
    // The list is included for its key presses too, as the constructor filters just its viewport.
    // Installing the same filter again on that viewport does not make it run twice, since Qt keeps
    // one entry per filter.
    for (QWidget *target : std::as_const(m_dropTargets)) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

bool FileListController::isDropTarget(QObject *watched) const
{
    return std::any_of(m_dropTargets.cbegin(), m_dropTargets.cend(), [watched](QWidget *w) { return w == watched; });
}

namespace {
QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // Only local files count: a drop of one file and one web link gives one path.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(NativePath::fromLocalUrl(url));
    }
    return paths;
}

// Files are only read, never taken away: a drop that the source would finish as a move must not
// make the file manager delete the originals.
bool chooseCopyAction(QDropEvent *event)
{
    // Copy is preferred and link is the second choice; a source that offers nothing but a move is
    // refused. When copy and move are both possible and move is proposed, the source is told copy.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            return true;
        }
    }
    return false;
}
} // namespace

void FileListController::acceptDrag(QDropEvent *event) const
{
    // The drag action is touched only when there is a local path. Plain accept keeps the action
    // chosen above, where acceptProposedAction would put the source's proposal back.
    if (!localPaths(event->mimeData()).isEmpty() && chooseCopyAction(event))
        event->accept();
    else
        event->ignore();
}

void FileListController::takeDrop(QDropEvent *event)
{
    // The paths are copied out now because the event and its mime data belong to the drag and
    // cannot be relied on when the queued call runs.
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty() || !chooseCopyAction(event)) {
        event->ignore();
        return;
    }
    event->accept();
    // Handled from the event loop, so the drag source is released before books open and boxes show.
    QMetaObject::invokeMethod(
        this, [this, paths] { openDropped(paths); }, Qt::QueuedConnection);
}

bool FileListController::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a double-click arrives as its own event type; it is a press all the same.
    if (watched == m_list->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        mouseDown(mouse->position().toPoint(), mouse->button());
        // The press is only noted, not consumed, so the list still does its own selecting and
        // sends its double-click signal.
        return false;
    }
    // From the keyboard, Enter reads the current row, as "阅读" does for the row under the mouse.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !autoScrollRuns()) {
            // openFileItem works on m_fileItem, so the keyboard row takes its place. In a list
            // without a current row this is null, and Enter is consumed without opening anything.
            m_fileItem = m_list->currentItem();
            openFileItem();
            return true;
        }
    }
    if (!isDropTarget(watched))
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Drag enter and move events derive from QDropEvent, so one handler serves both. Returning
        // true keeps the widget's own drag handling from overruling the answer.
        acceptDrag(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop:
        takeDrop(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}
