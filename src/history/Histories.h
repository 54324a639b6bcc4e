#pragma once

#include "history/HistoryList.h"

#include <QObject>

class QMenu;
class QWidget;

// The file and folder histories of the reader with their two submenus: loaded at start, kept to
// their limits, written at the close. Choosing an entry is signalled with its index.
class Histories final : public QObject
{
    Q_OBJECT
public:
    // parent receives the messages of a history that cannot be written.
    Histories(QMenu *fileMenu, QMenu *folderMenu, QWidget *parent);

    // Reads Files.his and Folders.his and fills the menus.
    void load();
    // Writes both files, each emptied first when asked; a file that cannot be written is reported.
    void save(bool clearFiles, bool clearFolders);
    // The most entries each keeps; a limit that fell cuts the history and rebuilds its menu.
    void setLimits(int files, int folders);

    void addFile(const QString &path);
    void addFolder(const QString &path);

    HistoryList &files()
    {
        return m_files;
    }
    HistoryList &folders()
    {
        return m_folders;
    }

signals:
    // An entry was chosen: its index, or -1 for the placeholder.
    void fileChosen(int tag);
    void folderChosen(int tag);

private:
    void rebuildFileMenu();
    void rebuildFolderMenu();
    void saveOne(HistoryList &history, bool clearFirst, const QString &path);

    QWidget *m_parent;
    QMenu *m_fileMenu;
    QMenu *m_folderMenu;
    HistoryList m_files{HistoryList::Kind::Files};
    HistoryList m_folders{HistoryList::Kind::Folders};
};
