/*
 * Keeps two recent-path lists and their submenus in step: adding a path or lowering a limit
 * changes the list first, and the menu is then rebuilt from its entries. The tag a signal carries
 * is therefore an index into the list as it stood at the last rebuild. Loading fills both lists
 * from disk, and nothing is written back until save() runs.
 */
#include "history/Histories.h"

#include "history/HistoryMenu.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "platform/StepTrace.h"

#include <QWidget>
#include <algorithm>

Histories::Histories(QMenu *fileMenu, QMenu *folderMenu, QWidget *parent)
    : QObject(parent), m_parent(parent), m_fileMenu(fileMenu), m_folderMenu(folderMenu)
{
}

void Histories::load()
{
    StepTrace::step(QStringLiteral("LoadFileHistory"));
    m_files.load(AppPaths::filesHistoryFile());
    rebuildFileMenu();
    StepTrace::step(QStringLiteral("LoadFolderHistory"));
    m_folders.load(AppPaths::foldersHistoryFile());
    rebuildFolderMenu();
}

void Histories::saveOne(HistoryList &history, bool clearFirst, const QString &path)
{
    if (clearFirst)
        history.clear();
    // A history that cannot be written is reported, and the window still closes.
    if (!history.save(path))
        MessageBoxes::notice(m_parent, QStringLiteral("无法保存历史记录\r\n") + path + QStringLiteral("\r\n") +
                                           history.errorString());
}

void Histories::save(bool clearFiles, bool clearFolders)
{
    StepTrace::step(QStringLiteral("SaveFileHistory"));
    saveOne(m_files, clearFiles, AppPaths::filesHistoryFile());
    StepTrace::step(QStringLiteral("SaveFolderHistory"));
    saveOne(m_folders, clearFolders, AppPaths::foldersHistoryFile());
}

void Histories::setLimits(int files, int folders)
{
    // A negative limit counts as 0, as the lists keep it.
    const bool filesFell = std::max(files, 0) < m_files.limit();
    const bool foldersFell = std::max(folders, 0) < m_folders.limit();
    // Both comparisons come before this call, since setLimit() overwrites the old limit. Going
    // from 10 to 4 cuts the list and rebuilds its menu; going from 4 to 10 removes nothing, so the
    // menu stays.
    m_files.setLimit(files);
    m_folders.setLimit(folders);
    if (filesFell) {
        m_files.trim();
        rebuildFileMenu();
    }
    if (foldersFell) {
        m_folders.trim();
        rebuildFolderMenu();
    }
}

void Histories::addFile(const QString &path)
{
    m_files.add(path);
    m_files.trim();
    rebuildFileMenu();
}

void Histories::addFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    m_folders.add(path);
    m_folders.trim();
    rebuildFolderMenu();
}

void Histories::rebuildFileMenu()
{
    // Reused menu entries keep the handler from their first rebuild, so it captures only this and
    // gets the index as an argument.
    rebuildHistoryMenu(m_fileMenu, m_files.entries(), [this](int tag) { emit fileChosen(tag); });
}

void Histories::rebuildFolderMenu()
{
    rebuildHistoryMenu(m_folderMenu, m_folders.entries(), [this](int tag) { emit folderChosen(tag); });
}
