#pragma once

#include "text/PagePositions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVector>
#include <optional>

// The record of one book in Mark.dat: bookmarked pages and the reading position, held as
// text positions ("offset/line", code page 936 bytes) so they survive a new layout.
// Built from plain values, so the store does not depend on the page model.
namespace MarkRecord {

// The record speaks of pages by where they begin in the text.
using PagePosition = PageStart;

// "offset/line" in decimal.
QByteArray positionText(PagePosition position);

// Marks in ascending page order joined by "|", then "^" and the position of the current page
// when currentPage (1-based) is 2 or more and not above the page count. Reading on page 1 is
// the default and is not stored. bookmarked[i] belongs to pageStarts[i]. A mark found in
// markPlaces is written at its place there (a place on its page) instead of the page's start.
QByteArray buildRecord(const QVector<PagePosition> &pageStarts, const QVector<bool> &bookmarked, int currentPage,
                       const QHash<int, PagePosition> &markPlaces = {});

// The position an "offset/line" text names, as posToPage reads it; nothing when it names none.
std::optional<PagePosition> parsePosition(QByteArrayView positionText);

// 0-based index of the page holding the position, or -1: no "/" in the text, no pages, a
// position before the first page's start or in a source line after lastSourceLine (the
// source line of the book's last display line). A part that is not a number counts as 0.
// pageStarts are in ascending order, as pagination gives them.
int posToPage(QByteArrayView positionText, const QVector<PagePosition> &pageStarts, int lastSourceLine);

// Gives the text before the first "|" and leaves the text after it in rest;
// without "|" gives all of rest and empties it.
QByteArray popMarkToken(QByteArray &rest);

// A record split at its first "^".
struct Parts
{
    QByteArray marks;
    QByteArray readingPosition;
    bool hasReadingPosition = false; // a non-empty text after the "^"
};
Parts splitRecord(QByteArrayView record);

// What the restore of an opened book does with its record: the pages to mark, in record order
// (tokens resolving to no page skipped), and the page to show (0 unless locate is asked for and
// the record has a reading position; then PosToPage of it, which may be -1).
struct Restore
{
    QVector<int> markedPages;
    QVector<PagePosition> markedPlaces; // the record's position of each marked page
    int pageToShow = 0;
};
Restore planRestore(QByteArrayView record, const QVector<PagePosition> &pageStarts, int lastSourceLine, bool locate);

} // namespace MarkRecord
