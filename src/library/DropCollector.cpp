#include "library/DropCollector.h"

#include "library/FolderListing.h"
#include "platform/NativePath.h"

namespace DropCollector {

Collected collect(const QStringList &droppedPaths)
{
    Collected result;
    QStringList droppedFolders;
    for (const QString &path : droppedPaths) {
        if (NativePath::isFile(path)) {
            if (FolderListing::hasTxtExtension(path)) {
                result.paths.append(path);
                result.sizes.append(FolderListing::sizeText(NativePath::fileSize(path)));
            }
        } else if (NativePath::isDir(path)) {
            droppedFolders.append(path);
        }
    }
    for (const QString &folder : std::as_const(droppedFolders)) {
        if (FolderListing::listFolderTxt(folder, result.paths, result.sizes) > 0)
            result.folders.append(folder);
    }
    return result;
}

} // namespace DropCollector
