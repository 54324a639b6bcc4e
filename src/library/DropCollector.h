#pragma once

#include <QStringList>

// What a drop of files and folders puts into the file list, without any widget.
namespace DropCollector {

struct Collected
{
    QStringList paths;   // the dropped .txt files in drop order, then each folder's .txt files
    QStringList sizes;   // size text of each path, same index
    QStringList folders; // dropped folders that held .txt files, as dropped, for the folder history
};

// Dropped paths are taken whole, however long (no 254-byte cut); anything that is neither an
// existing .txt file nor an existing folder is skipped.
Collected collect(const QStringList &droppedPaths);

} // namespace DropCollector
