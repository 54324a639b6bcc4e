#pragma once

#include <QString>

class QFont;

namespace FontSupport {

// Registers AR PL UMing as the face behind "宋体" and "SimSun", so Windows-era settings render in
// a Song/Ming face. Needs a QGuiApplication. Safe to call more than once.
void registerSongSubstitutes();

// True when a family of that name is installed (letter case ignored), or when the name is one of
// the Song names and its substitute is installed.
bool fontInstalled(const QString &family);

// The family that really draws "宋体" here (the substitute when there is one).
QString songFamily();

// The family that draws the character c in font, the fallback faces of the system included (a
// character the face lacks is drawn by another face that has it); empty when no face has it and it
// shows as a box. Needs a QGuiApplication.
QString drawingFamily(const QFont &font, char32_t c);

// Point size to pixel size at 96 dpi, halves away from zero (11 pt -> 15 px, 9 pt -> 12 px).
int pointsToPixels(int points);

} // namespace FontSupport
