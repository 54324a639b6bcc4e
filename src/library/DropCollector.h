#pragma once

#include <QStringList>

// What a drop of files and folders puts into the file list, without any widget.
namespace DropCollector {

struct Collected
{
    QStringList paths;   // the dropped .txt files in drop order, then each folder's .txt files
    QStringList sizes;   // size text of each path, same index
    QStringList folders; // dropped folders that held .txt files, as dropped, for the folder history
    QStringList skipped; // paths given that are neither a .txt file nor a folder
};

// Dropped paths are taken whole, however long (no 254-byte cut); anything that is neither an
// existing .txt file nor an existing folder is skipped.
Collected collect(const QStringList &droppedPaths);

// Why a given path is not opened ("" when it is a .txt file or a folder).
QString skipReason(const QString &path);
// One line naming the skipped paths and why.
QString skippedNotice(const QStringList &skipped);

} // namespace DropCollector
