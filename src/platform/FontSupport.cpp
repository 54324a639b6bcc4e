/*
 * Finds an installed family that can stand in for the two Song names and tells Qt to use it.
 * songFamily walks the substitute list through familyListed, and both the registration and
 * fontInstalled build on its answer. drawingFamily instead lays out one character and reads back
 * the face the layout chose.
 */
#include "platform/FontSupport.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <cmath>

namespace FontSupport {
namespace {
const QString kSongName = QStringLiteral("宋体");
const QString kSimSun = QStringLiteral("SimSun");
// The order is the preference: the first installed family wins.
const QStringList kSubstitutes = {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                  QStringLiteral("AR PL UMing HK")};

bool familyListed(const QString &family)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &f : families) {
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSongName(const QString &family)
{
    return family.compare(kSongName, Qt::CaseInsensitive) == 0 || family.compare(kSimSun, Qt::CaseInsensitive) == 0;
}
} // namespace

QString songFamily()
{
    for (const QString &s : kSubstitutes) {
        if (familyListed(s))
            return s;
    }
    return QString();
}

void registerSongSubstitutes()
{
    const QString face = songFamily();
    if (face.isEmpty())
        return;
    QFont::insertSubstitution(kSongName, face);
    QFont::insertSubstitution(kSimSun, face);
}

bool fontInstalled(const QString &family)
{
    if (family.isEmpty())
        return false;
    if (familyListed(family))
        return true;
    // The substitute counts for the two Song names only; another absent family stays absent.
    return isSongName(family) && !songFamily().isEmpty();
}

QString drawingFamily(const QFont &font, char32_t c)
{
    // Laid out as a painter lays text out: each run names the face chosen for it, glyph 0 a box.
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return QString();
    for (const QGlyphRun &run : runs) {
        // One run without glyphs, or with a glyph 0, is enough to report that the character cannot
        // be drawn.
        if (run.glyphIndexes().isEmpty() || run.glyphIndexes().contains(0))
            return QString();
    }
    return runs.first().rawFont().familyName();
}

int pointsToPixels(int points)
{
    // The factor is 4/3: 10 points come to 13.33 and give 13.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

} // namespace FontSupport
