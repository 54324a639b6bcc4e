/*
 * Tests page count, folder and prefix in that order and returns at the first failure, so the user
 * gets one message at a time.
 */
#include "export/SaveInputCheck.h"

#include "export/ExportNaming.h"
#include "platform/NativePath.h"

namespace SaveInputCheck {

QString firstProblem(int chosenPages, const QString &folder, const QString &prefix)
{
    if (chosenPages <= 0)
        return QStringLiteral("请添加需要保存的页面");
    if (!NativePath::isDir(folder))
        return QStringLiteral("保存路径不存在");
    if (!ExportNaming::isValidFileName(prefix))
        return QStringLiteral("文件名前缀中有不合法字符");
    return QString();
}

} // namespace SaveInputCheck
