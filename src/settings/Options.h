#pragma once

#include "settings/IniFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Every setting of Options.ini with its default, in the order it is written: the 21 classic keys,
// then the keys added beside them (ReopenLastBook, HeaderChapterTitle, AvoidLineStartPunct and FitWidth appended to
// [VIEWER], a [WINDOW] section for the window's place and the room it gives the page, [SAVEPIC] and [SPEECH]). Colours
// are integers with red in the lowest byte (see platform/WinColor.h).
struct Options
{
    // VIEWER
    int HisFileCount = 10;
    int HisFolderCount = 10;
    bool ClearFileHis = false;
    bool ClearFolderHis = false;
    bool AutoLocation = true;
    bool AutoOpenNext = true;
    bool SmoothFont = true;
    bool ShowMarkInPage = true;
    int ViewColor = 10329501; // VIEWER Color: mid grey 9D9D9D
    // PAGE
    int PageColor = 16777215; // PAGE Color: white
    bool UseBg = false;
    QString BgFile;
    int LineSpacing = 6;
    int ScrollSpeed = 1000; // milliseconds
    // TEXTFONT
    QString FontName = QStringLiteral("宋体");
    int FontSize = 11; // points
    int FontColor = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // VIEWER, after the classic keys
    bool ReopenLastBook = true;
    // The page header shows the title of the chapter being read on the page instead of the file name.
    bool HeaderChapterTitle = false;
    // 标点避头尾: no display line starts with a closing mark or ends with an opening one.
    bool AvoidLineStartPunct = false;
    // The display line is as wide as the page view holds rather than 80 columns.
    bool FitWidth = false;
    // WINDOW: the normal (not maximised) geometry; a width or height of 0 means none is known yet.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximized = true; // the first start is maximised
    bool FullScreen = false;
    bool SidePanel = true;
    int SidePanelWidth = 0; // 0: the window's own share
    int FileListHeight = 0; // 0: the window's own share
    bool NightPaper = false;
    bool FollowDarkMode = false; // night paper follows the desktop's colour scheme
    // SAVEPIC: the folder pictures were last saved into (empty: the book's folder).
    QString SavePicFolder;
    // SPEECH: reading aloud. The voice's id (espeak-ng's language code), words a minute, pitch and
    // volume 0..100, and the sleep timer: minutes, 0 off, -1 at the end of the chapter.
    QString SpeechVoice = QStringLiteral("cmn");
    int SpeechRate = 175;
    int SpeechPitch = 50;
    int SpeechVolume = 100;
    int SleepTimer = 0;

    bool hasGeometry() const
    {
        return Width > 0 && Height > 0;
    }
    bool operator==(const Options &other) const = default;
};

// Integer text as the settings store reads it: decimal, "$" hexadecimal, or "0x"/"0X"
// hexadecimal when longer than two characters; anything else (empty, a word, out of range)
// gives fallback.
int parseIniInteger(QByteArrayView text, int fallback);

// Every key, one read each, in the written order; missing or unreadable values give the defaults.
Options readOptions(const IniFile &ini);

// The 21 classic keys with their texts, in the written order.
QList<IniFile::Entry> optionEntries(const Options &options);
// The keys beyond the classic ones, in the written order.
QList<IniFile::Entry> addedOptionEntries(const Options &options);

// Writes the 21 keys in order (VIEWER, PAGE, TEXTFONT) in one replacement of the file: all of
// them or, when it cannot be written, none (false then, ini.errorString() says why).
bool writeOptions(IniFile &ini, const Options &options);
// Writes every key, the classic ones and those beyond, in one replacement of the file.
bool writeAllOptions(IniFile &ini, const Options &options);
