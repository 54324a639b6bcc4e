#include "library/DropCollector.h"

#include "library/FolderListing.h"

#include <QFileInfo>

namespace DropCollector {

Collected collect(const QStringList &droppedPaths)
{
    Collected result;
    QStringList droppedFolders;
    for (const QString &path : droppedPaths) {
        const QFileInfo info(path);
        if (info.isFile()) {
            if (FolderListing::hasTxtExtension(info.fileName())) {
                result.paths.append(path);
                result.sizes.append(FolderListing::SizeText(info.size()));
            }
        } else if (info.isDir()) {
            droppedFolders.append(path);
        }
    }
    for (const QString &folder : std::as_const(droppedFolders)) {
        if (FolderListing::ListFolderTxt(folder, result.paths, result.sizes) > 0)
            result.folders.append(folder);
    }
    return result;
}

} // namespace DropCollector
