#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

QString programFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString userDataFolder()
{
    return withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("pagelark/");
}

QString installedAssetsFolder()
{
    return withTrailingSeparator(QDir::cleanPath(programFolder() + QStringLiteral("../share/pagelark")));
}

void prepareUserDataFolder(const QString &folder, const QString &assets)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("Data"));
    dir.mkpath(QStringLiteral("PagePic"));
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("Mark.bmp"))))
        QFile::copy(assets + QStringLiteral("Mark.bmp"), dir.filePath(QStringLiteral("Mark.bmp")));
    const QDir pics(assets + QStringLiteral("PagePic"));
    for (const QString &name : pics.entryList(QDir::Files)) {
        const QString target = dir.filePath(QStringLiteral("PagePic/") + name);
        if (!QFileInfo::exists(target))
            QFile::copy(pics.filePath(name), target);
    }
}

void setAppPath(const QString &folder)
{
    storedAppPath() = withTrailingSeparator(QDir::fromNativeSeparators(folder));
}

QString decideAppPath(const QString &home, const QString &program, const QString &user, const QString &assets)
{
    if (!home.isEmpty())
        return withTrailingSeparator(QDir::fromNativeSeparators(home));
    if (QFileInfo(program + QStringLiteral("Data")).isDir())
        return program;
    // An installed copy: its program folder is not the user's to write, so settings, histories
    // and bookmarks live in the user's data folder instead of being silently lost.
    prepareUserDataFolder(user, assets);
    return user;
}

void initAppPath()
{
    setAppPath(decideAppPath(qEnvironmentVariable("PAGELARK_HOME"), programFolder(), userDataFolder(),
                             installedAssetsFolder()));
}

QString appPath()
{
    if (storedAppPath().isEmpty())
        initAppPath();
    return storedAppPath();
}

QString optionsFile()
{
    return appPath() + QStringLiteral("Options.ini");
}

QString filesHistoryFile()
{
    return appPath() + QStringLiteral("Files.his");
}

QString foldersHistoryFile()
{
    return appPath() + QStringLiteral("Folders.his");
}

QString markFile()
{
    return appPath() + QStringLiteral("Data/Mark.dat");
}

QString encodingFile()
{
    return appPath() + QStringLiteral("Data/Encoding.dat");
}

QString chapterRulesFile()
{
    return appPath() + QStringLiteral("ChapterRules.txt");
}

QString pagePicFolder()
{
    return appPath() + QStringLiteral("PagePic/");
}

QString markBitmapFile()
{
    return appPath() + QStringLiteral("Mark.bmp");
}

} // namespace AppPaths
