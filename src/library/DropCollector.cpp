/*
 * Sorts dropped paths into files to list, folders to remember and paths to report. Folders are set
 * aside in a first pass and expanded in a second, so loose files come first wherever they stood in
 * the drop.
 */
#include "library/DropCollector.h"

#include "library/FolderListing.h"
#include "platform/NativePath.h"

namespace DropCollector {

Collected collect(const QStringList &droppedPaths)
{
    Collected result;
    QStringList droppedFolders;
    for (const QString &path : droppedPaths) {
        if (NativePath::isDir(path)) {
            droppedFolders.append(path);
        } else if (skipReason(path).isEmpty()) {
            result.paths.append(path);
            result.sizes.append(FolderListing::sizeText(NativePath::fileSize(path)));
        } else {
            result.skipped.append(path);
        }
    }
    for (const QString &folder : std::as_const(droppedFolders)) {
        // Appends to the lists that already hold the loose files, so each size keeps the index of
        // its path. A folder that adds nothing is left out of the result and is not reported as
        // skipped either.
        if (FolderListing::listFolderTxt(folder, result.paths, result.sizes) > 0)
            result.folders.append(folder);
    }
    return result;
}

QString skipReason(const QString &path)
{
    if (NativePath::isDir(path))
        return {};
    if (!NativePath::isFile(path))
        return QStringLiteral("文件不存在");
    return FolderListing::hasTxtExtension(path) ? QString() : QStringLiteral("不是TXT文本文件");
}

QString skippedNotice(const QStringList &skipped)
{
    QStringList parts;
    for (const QString &path : skipped)
        parts << path + QStringLiteral("（") + skipReason(path) + QStringLiteral("）");
    return QStringLiteral("未打开：") + parts.join(QStringLiteral("；"));
}

} // namespace DropCollector
