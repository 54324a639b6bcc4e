#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace AppPaths {
namespace {
QString &storedAppPath()
{
    static QString path;
    return path;
}
} // namespace

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString ProgramFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

void setAppPath(const QString &folder)
{
    storedAppPath() = withTrailingSeparator(QDir::fromNativeSeparators(folder));
}

void initAppPath()
{
    const QString home = qEnvironmentVariable("PAGELARK_HOME");
    setAppPath(home.isEmpty() ? ProgramFolder() : home);
}

QString AppPath()
{
    if (storedAppPath().isEmpty())
        initAppPath();
    return storedAppPath();
}

} // namespace AppPaths
