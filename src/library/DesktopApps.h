#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// An installed application as its desktop entry describes it.
struct DesktopApp
{
    QString id;       // desktop-file id, such as "org.gnome.gedit.desktop" or "kde-kate.desktop"
    QString name;     // Name[zh_CN] when present, else Name[zh], else Name
    QString exec;     // the Exec value as written in the file
    QString icon;     // theme icon name or absolute path, may be empty
    QString filePath; // the .desktop file it was read from
};

// The installed applications that open plain text, read from the desktop entries of the XDG data folders.
namespace DesktopApps {

// The folders holding desktop entries, highest precedence first ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
QStringList applicationDirs();

// Applications declaring text/plain that are neither Hidden nor NoDisplay, sorted by name.
// An id found in several folders counts only where it has the highest precedence.
QList<DesktopApp> textApps();

// Reads one desktop entry; empty when it is not a valid application entry.
std::optional<DesktopApp> readEntry(const QString &filePath, const QString &id);

// The file of the given desktop-file id in the folder of highest precedence; empty when not installed.
QString entryPath(const QString &id);

// Turns an Exec value into program and arguments (first element is the program) with path as one
// argument: %f %F %u %U become path, %% a percent sign, other field codes vanish; quoting follows the
// desktop entry rules. A line with no file field code gets path appended. Empty result when malformed.
std::optional<QStringList> splitExec(const QString &exec, const QString &path);

// Starts the application on path through ProgramLauncher; false when its Exec is malformed or it fails.
bool launch(const DesktopApp &app, const QString &path);

// The desktop-file id of the application the desktop opens path with (xdg-mime); empty when none
// is associated with the file's type or the associated one is not installed.
QString defaultAppFor(const QString &path);

} // namespace DesktopApps
