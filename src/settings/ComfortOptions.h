#pragma once

#include "settings/IniFile.h"

#include <QList>

// Settings beyond the classic 21 of Options.ini, kept in their own keys so the classic ones keep
// their format: ReopenLastBook appended to [VIEWER], the window's place and the room it gives the
// page in a [WINDOW] section of its own.
struct ComfortOptions
{
    // VIEWER
    bool ReopenLastBook = true;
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

    bool hasGeometry() const
    {
        return Width > 0 && Height > 0;
    }
};

// Every key, read as the classic settings are read; missing or unreadable values give the defaults.
ComfortOptions readComfortOptions(const IniFile &ini);

// Every key with its text, in the written order.
QList<IniFile::Entry> comfortOptionEntries(const ComfortOptions &options);

// Writes every key in one replacement of the file (false when it could not be written).
bool writeComfortOptions(IniFile &ini, const ComfortOptions &options);
