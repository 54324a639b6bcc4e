#pragma once

#include <QString>

// The program folder and the folder every kept file is addressed from (AppPath).
namespace AppPaths {

// Folder of the running program with exactly one trailing separator.
QString programFolder();

// Appends a separator unless the text already ends in one.
QString withTrailingSeparator(const QString &folder);

// AppPath, always with a trailing separator. Decided once, on first use (or by initAppPath):
// PAGELARK_HOME when set; else the program folder when a Data folder stands beside the program
// (a portable copy, as the build lays it out); else the user's data folder for Pagelark
// ($XDG_DATA_HOME/pagelark/), prepared once from the installed assets.
QString appPath();

// The rule of AppPath with its inputs given: home (PAGELARK_HOME), the program folder, the user's
// data folder and the installed assets.
// A folder it decides on but the program folder is prepared (prepareDataFolder), and what went wrong
// is put in problem.
QString decideAppPath(const QString &home, const QString &program, const QString &user, const QString &assets,
                      QString *problem = nullptr);
// Decides AppPath again from the environment and the program folder.
void initAppPath();
// Fixes AppPath to a folder (tests, callers that already decided).
void setAppPath(const QString &folder);

// The user's data folder for Pagelark and the folder of the installed assets.
QString userDataFolder();
QString installedAssetsFolder();
// Creates the folder home and its Data/ (readable by the user alone: they tell what the user reads),
// copies PagePic/ and Mark.bmp from the assets where missing, and checks that the folder and
// Data/ take new files. Empty when all is well, else the folder and the system's reason.
QString prepareDataFolder(const QString &home, const QString &assets);

// Why AppPath cannot keep what the reader keeps, as found when it was decided (empty when it can).
QString problem();

// Every file and folder the system keeps, from AppPath.
QString optionsFile();        // Options.ini
QString filesHistoryFile();   // Files.his
QString foldersHistoryFile(); // Folders.his
QString dataFolder();         // Data/, with its trailing separator: the per-book records
QString markFile();           // Data/Mark.dat
QString encodingFile();       // Data/Encoding.dat
QString scriptFile();         // Data/Script.dat
QString identityFile();       // Data/Identity.dat
// The folder of the converted copies of books read in another encoding than code page 936, in the
// user's cache folder ($XDG_CACHE_HOME/pagelark/), with its trailing separator: nothing there is
// kept, only saved work.
QString convertedCopiesFolder();
QString chapterRulesFile(); // ChapterRules.txt
QString pagePicFolder();    // PagePic/, with its trailing separator
QString markBitmapFile();   // Mark.bmp

} // namespace AppPaths
