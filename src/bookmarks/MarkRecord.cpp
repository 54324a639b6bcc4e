/*
 * Turns the bookmarks and reading position of a book into one line of text and back into pages.
 * buildRecord writes the text; planRestore splits it at the "^", takes the marks off one at a time
 * and looks up the page of each position in the current page starts. The lookup is a binary
 * search, so the page starts must be sorted by source line, then offset. A position that fits no
 * page costs only its own mark; the others are still restored.
 */
#include "bookmarks/MarkRecord.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace MarkRecord {
namespace {

// The value of a position part: a part that is not an integer counts as 0, but an integer too
// large for a position makes the whole position invalid (nullopt) rather than the book's start.
std::optional<int> positionPart(QByteArrayView text)
{
    bool ok = false;
    const int value = text.toByteArray().toInt(&ok, 10);
    if (ok)
        return value;
    // toInt fails both for text such as "abc" and for a number beyond int, so the digits are
    // checked by hand to tell them apart: "abc" and an empty part give 0, "99999999999" gives
    // nullopt.
    QByteArrayView digits = text.trimmed();
    if (!digits.isEmpty() && (digits.front() == '-' || digits.front() == '+'))
        digits = digits.sliced(1);
    const bool integer =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (integer)
        return std::nullopt;
    return 0;
}

bool before(const PagePosition &a, const PagePosition &b)
{
    // The source line decides first and the offset only within one line, although the text form
    // puts the offset first.
    return a.sourceLine != b.sourceLine ? a.sourceLine < b.sourceLine : a.offset < b.offset;
}

} // namespace

QByteArray positionText(PagePosition position)
{
    return QByteArray::number(position.offset) + '/' + QByteArray::number(position.sourceLine);
}

// With page starts 0/0, 0/10 and 5/20, page 2 marked and page 3 current, the record is
// "0/10^5/20".
QByteArray buildRecord(const QVector<PagePosition> &pageStarts, const QVector<bool> &bookmarked, int currentPage,
                       const QHash<int, PagePosition> &markPlaces)
{
    QByteArray record;
    // The shorter list sets the limit, so neither index runs past its end when the two differ in
    // size.
    const qsizetype marked = std::min(pageStarts.size(), bookmarked.size());
    for (qsizetype i = 0; i < marked; ++i) {
        if (!bookmarked[i])
            continue;
        if (!record.isEmpty())
            record += '|';
        // markPlaces is keyed by the 0-based page index, while currentPage below counts from 1.
        record += positionText(markPlaces.value(int(i), pageStarts[i]));
    }
    if (currentPage >= 2 && currentPage <= pageStarts.size())
        record += '^' + positionText(pageStarts[currentPage - 1]);
    return record;
}

std::optional<PagePosition> parsePosition(QByteArrayView positionText)
{
    const qsizetype slash = positionText.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const std::optional<int> offset = positionPart(positionText.first(slash));
    const std::optional<int> line = positionPart(positionText.sliced(slash + 1));
    if (!offset || !line)
        return std::nullopt;
    // PagePosition takes the offset first, in the order of the text.
    return PagePosition{*offset, *line};
}

int posToPage(QByteArrayView positionText, const QVector<PagePosition> &pageStarts, int lastSourceLine)
{
    const std::optional<PagePosition> parsed = parsePosition(positionText);
    if (!parsed || pageStarts.isEmpty())
        return -1;
    const PagePosition position = *parsed;
    if (position.sourceLine > lastSourceLine)
        return -1;
    // The first page starting after the position; the page before it holds the position.
    const auto after = std::upper_bound(pageStarts.cbegin(), pageStarts.cend(), position, before);
    return int(after - pageStarts.cbegin()) - 1;
}

QByteArray popMarkToken(QByteArray &rest)
{
    const qsizetype bar = rest.indexOf('|');
    if (bar < 0)
        return std::exchange(rest, QByteArray());
    // The token is copied out before rest is cut. Every call shortens a non-empty rest by at least
    // one byte, which is what ends the loop in planRestore.
    QByteArray token = rest.left(bar);
    rest.remove(0, bar + 1);
    return token;
}

Parts splitRecord(QByteArrayView record)
{
    Parts parts;
    const qsizetype caret = record.indexOf('^');
    if (caret < 0) {
        // Without a "^" the whole record is marks.
        parts.marks = record.toByteArray();
        return parts;
    }
    parts.marks = record.first(caret).toByteArray();
    parts.readingPosition = record.sliced(caret + 1).toByteArray();
    // A bare "^" names no page: the book opens at its first page rather than at none.
    parts.hasReadingPosition = !parts.readingPosition.isEmpty();
    return parts;
}

Restore planRestore(QByteArrayView record, const QVector<PagePosition> &pageStarts, int lastSourceLine, bool locate)
{
    Restore restore;
    Parts parts = splitRecord(record);
    if (parts.hasReadingPosition && locate)
        restore.pageToShow = posToPage(parts.readingPosition, pageStarts, lastSourceLine);
    while (!parts.marks.isEmpty()) {
        const QByteArray token = popMarkToken(parts.marks);
        const int page = posToPage(token, pageStarts, lastSourceLine);
        if (page >= 0 && page < pageStarts.size()) {
            restore.markedPages.append(page);
            // Dereferencing is allowed here because posToPage gives a page only when parsePosition
            // has read the same token. Both lists grow together, so equal indices belong to one
            // mark; two marks on one page give two entries.
            restore.markedPlaces.append(*parsePosition(token));
        }
    }
    return restore;
}

} // namespace MarkRecord
