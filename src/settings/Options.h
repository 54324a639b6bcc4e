#pragma once

#include "settings/IniFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The 21 settings of Options.ini with their defaults, in the order they are written.
// Colours are integers with red in the lowest byte (see platform/WinColor.h).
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
};

// Integer text as the settings store reads it: decimal, "$" hexadecimal, or "0x"/"0X"
// hexadecimal when longer than two characters; anything else (empty, a word, out of range)
// gives fallback.
int parseIniInteger(QByteArrayView text, int fallback);

// Every key, one read each, in the written order; missing or unreadable values give the defaults.
Options readOptions(const IniFile &ini);

// The 21 keys with their texts, in the written order.
QList<IniFile::Entry> optionEntries(const Options &options);

// Writes the 21 keys in order (VIEWER, PAGE, TEXTFONT) in one replacement of the file: all of
// them or, when it cannot be written, none (false then, ini.errorString() says why).
bool writeOptions(IniFile &ini, const Options &options);
