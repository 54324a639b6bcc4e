/*
 * Decides the one folder that settings, histories and book records are addressed from, and builds
 * their paths from it. The first call of appPath() runs decideAppPath, which picks the folder and,
 * unless it is a portable copy's own, has prepareDataFolder create and test it. The path and the
 * reason it cannot be written are kept in two function-local statics that the other functions
 * share. File names are simply appended, so folders are passed around with a trailing separator.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace AppPaths {
namespace {
// Empty means not decided yet, which is what appPath() tests for.
QString &storedAppPath()
{
    static QString path;
    return path;
}
QString &storedProblem()
{
    static QString problem;
    return problem;
}
} // namespace

QString withTrailingSeparator(const QString &folder)
{
    // Empty stays empty: adding a separator would turn it into the root folder.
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
    // The generic location does not depend on the application or organization name set in Qt, so
    // the folder name is added here.
    return withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("pagelark/");
}

QString installedAssetsFolder()
{
    // A program in /usr/bin/ gives /usr/share/pagelark/; cleanPath resolves the ".." and drops any
    // separator at the end, so one is added again.
    return withTrailingSeparator(QDir::cleanPath(programFolder() + QStringLiteral("../share/pagelark")));
}

namespace {
// The system's reason why a file cannot be made in folder, empty when one can.
QString unwritableReason(const QString &folder)
{
    // mkstemp writes the name it chose over the X's, so this must be a writable buffer; unlink
    // then uses the same name.
    QByteArray name = QFile::encodeName(folder) + "/.pagelark-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(name.constData());
    return {};
}

bool makeFolder(const QString &folder, mode_t mode)
{
    const QByteArray native = QFile::encodeName(folder);
    // An existing name counts as made and keeps its mode. If it is a plain file, the trial write
    // in prepareDataFolder reports it for Data.
    return ::mkdir(native.constData(), mode) == 0 || errno == EEXIST;
}
} // namespace

QString prepareDataFolder(const QString &home, const QString &assets)
{
    const QString folder = QDir::cleanPath(home);
    QDir dir(folder);
    const QString data = dir.filePath(QStringLiteral("Data"));
    // Only what is made here is made private: a folder the user shares keeps its mode.
    if (!dir.exists() &&
        (!dir.mkpath(QStringLiteral(".")) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0))
        return folder + u' ' + QString::fromLocal8Bit(std::strerror(errno));
    if (!makeFolder(data, 0700))
        return data + u' ' + QString::fromLocal8Bit(std::strerror(errno));
    // Pictures are optional: neither a failure here nor one of the copies below changes the
    // result.
    makeFolder(dir.filePath(QStringLiteral("PagePic")), 0755);
    // Files already there are left alone, so a user's own pictures survive each later start.
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("Mark.bmp"))))
        QFile::copy(assets + QStringLiteral("Mark.bmp"), dir.filePath(QStringLiteral("Mark.bmp")));
    const QDir pics(assets + QStringLiteral("PagePic"));
    for (const QString &name : pics.entryList(QDir::Files)) {
        const QString target = dir.filePath(QStringLiteral("PagePic/") + name);
        if (!QFileInfo::exists(target))
            QFile::copy(pics.filePath(name), target);
    }
    // Folders that already existed may still be read-only, so a trial file is made in both; the
    // first that fails is reported.
    for (const QString &where : {folder, data}) {
        const QString reason = unwritableReason(where);
        if (!reason.isEmpty())
            return where + u' ' + reason;
    }
    return {};
}

void setAppPath(const QString &folder)
{
    // An empty folder stays empty here, so the next appPath() decides afresh.
    storedAppPath() = withTrailingSeparator(QDir::fromNativeSeparators(folder));
    storedProblem().clear();
}

QString decideAppPath(const QString &home, const QString &program, const QString &user, const QString &assets,
                      QString *problem)
{
    // Program must end in a separator, as programFolder() gives it: "/opt/reader/" is tested as
    // "/opt/reader/Data". A plain file of that name does not count.
    const bool portable = QFileInfo(program + QStringLiteral("Data")).isDir();
    QString folder;
    if (!home.isEmpty())
        folder = withTrailingSeparator(QDir::fromNativeSeparators(home));
    else if (portable)
        return program;
    else
        // An installed copy: its program folder is not the user's to write, so settings, histories
        // and bookmarks live in the user's data folder instead of being silently lost.
        folder = user;
    // A home of its own is laid out as an installed copy's folder, from the copy that runs.
    const QString reason = prepareDataFolder(folder, portable ? program : assets);
    // Set on this path only, and to empty when all went well; a portable copy returns above and
    // leaves it untouched.
    if (problem)
        *problem = reason;
    // The folder is returned even when preparing it failed, so the program can run on and show the
    // reason.
    return folder;
}

void initAppPath()
{
    QString problem;
    setAppPath(decideAppPath(qEnvironmentVariable("PAGELARK_HOME"), programFolder(), userDataFolder(),
                             installedAssetsFolder(), &problem));
    // Must come after setAppPath, which clears the stored problem.
    storedProblem() = problem;
}

QString problem()
{
    // Does not decide the folder itself, so it is empty until appPath() or initAppPath() has run.
    return storedProblem();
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

QString dataFolder()
{
    // The same Data that prepareDataFolder makes and whose presence beside the program marks a
    // portable copy; the names must stay in step.
    return appPath() + QStringLiteral("Data/");
}

QString markFile()
{
    return dataFolder() + QStringLiteral("Mark.dat");
}

QString encodingFile()
{
    return dataFolder() + QStringLiteral("Encoding.dat");
}

QString scriptFile()
{
    return dataFolder() + QStringLiteral("Script.dat");
}

QString identityFile()
{
    return dataFolder() + QStringLiteral("Identity.dat");
}

QString convertedCopiesFolder()
{
    // Taken from the cache location instead of appPath(), so neither PAGELARK_HOME nor setAppPath
    // moves it. The folder is not created here.
    return withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                 QStringLiteral("/pagelark"));
}

QString chapterRulesFile()
{
    return appPath() + QStringLiteral("ChapterRules.txt");
}

QString pagePicFolder()
{
    // Must match the folder prepareDataFolder fills from the assets.
    return appPath() + QStringLiteral("PagePic/");
}

QString markBitmapFile()
{
    return appPath() + QStringLiteral("Mark.bmp");
}

} // namespace AppPaths
