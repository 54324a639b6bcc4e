#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>
#include <functional>

class Histories;
class HistoryList;
class PageView;
class QDropEvent;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ReaderSession;

// The file list beside the pages: how folders, chosen files, history entries and drops fill it,
// and the commands on its rows. Books open through the session; folders join the folder history.
class FileListController final : public QObject
{
    Q_OBJECT
public:
    // rowMenu is the rows' context menu; autoScrollRuns tells whether auto-scroll holds the list;
    // parent receives the dialogs and messages.
    FileListController(ReaderSession &session, Histories &histories, QTreeWidget *list, QMenu *rowMenu,
                       PageView *pageView, std::function<bool()> autoScrollRuns, QWidget *parent);

    // Replaces the rows with the folder's .txt files and opens the first; a folder without any
    // is reported and changes nothing. A missing folder does nothing.
    void openFolder(const QString &folder);
    // Appends a row per path, selects the first new row and opens its file.
    void addFiles(const QStringList &paths);
    // Replaces the rows with the dropped .txt files and the .txt files of the dropped folders,
    // and opens the first. Paths that give no .txt file change nothing.
    void openDropped(const QStringList &paths);

    void chooseFiles();  // the open dialog, then addFiles
    void chooseFolder(); // the folder browser, then openFolder
    // A mouse press on the list at pos (viewport coordinates).
    void mouseDown(const QPoint &pos, Qt::MouseButton button);
    void openFileItem();
    void removeSelected();
    void openFileItemWithDesktop();
    void openFileItemWithChooser();
    void showFileItemProperties();
    void historyFileChosen(int tag);
    // The last book of the file history, listed among the .txt files of its folder and opened at
    // its place. A book that is gone opens nothing and is named in a notice.
    void reopenLastBook();
    void historyFolderChosen(int tag);

    // The row under the pointer at the last mouse press in the list, or null.
    QTreeWidgetItem *fileItem() const;
    // Full path kept in a row.
    static QString rowPath(const QTreeWidgetItem *item);

    // Makes the page view and the file list (and nothing else) accept dropped files.
    void registerDropTargets();

signals:
    // A line for the status bar: what was given but not opened, and why.
    void notice(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool autoScrollRuns() const;
    bool isDropTarget(QObject *watched) const;
    void acceptDrag(QDropEvent *event) const;
    void takeDrop(QDropEvent *event);
    void replaceRows(const QStringList &paths, const QStringList &sizes);
    QTreeWidgetItem *newRow(const QString &path, const QString &size) const;
    void openFirstRow();
    QString fileItemPath() const;
    // Where the open dialog and the folder browser start.
    QString startFolder() const;
    // The entry's path, after pending messages ran, when it still names a file (or folder); empty
    // when the tag is out of range or the entry is stale, which is reported and kept.
    QString liveHistoryEntry(const HistoryList &history, int tag);

    ReaderSession &m_session;
    Histories &m_histories;
    QTreeWidget *m_list;
    QMenu *m_rowMenu;
    PageView *m_pageView;
    std::function<bool()> m_autoScrollRuns;
    QWidget *m_parent;
    QIcon m_textFileIcon;
    QTreeWidgetItem *m_fileItem = nullptr;
    QList<QWidget *> m_dropTargets;
};
