#pragma once

#include <QString>

// The program folder and the folder every kept file is addressed from.
namespace AppPaths {

// Folder of the running program with exactly one trailing separator.
QString ProgramFolder();

// Appends a separator unless the text already ends in one.
QString withTrailingSeparator(const QString &folder);

// AppPath: PAGELARK_HOME when set, else the program folder. Always ends in a separator.
QString AppPath();

// Fixes AppPath for the rest of the process (called once at start; tests call it again).
void initAppPath();
void setAppPath(const QString &folder);

} // namespace AppPaths
