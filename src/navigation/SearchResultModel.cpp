/*
 * Serves the results table from one of two stores: the hits appended while a search runs, then the
 * finished hit list that replaces them. start() empties the rows and takes the text, append() adds
 * batches, and finish() swaps the stores while announcing only the extra rows. Page and context
 * cells are worked out at each data() call from the page model and the text, so a re-layout needs
 * no more than pagesChanged().
 */
#include "navigation/SearchResultModel.h"

#include "navigation/HitList.h"
#include "platform/BookTextCodec.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <algorithm>
#include <limits>

namespace {

// The bytes of the characters of line starting at from (a character boundary), as many as chars.
qsizetype charsForward(QByteArrayView line, qsizetype from, int chars)
{
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    qsizetype i = from;
    // Stops at the line's end, so fewer characters than asked for may be covered.
    for (int n = 0; n < chars && i < line.size(); ++n)
        i += BookText::characterLength(p + i, line.size() - i);
    return i - from;
}

QString shown(QByteArrayView bytes)
{
    // Tabs and other control bytes would break the row: each shows as a space.
    QString text = BookText::toUnicode(bytes);
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    // Escaped because the row is drawn as HTML: a < in the book would otherwise be read as the
    // start of a tag.
    return text.toHtmlEscaped();
}

} // namespace

SearchResultModel::SearchResultModel(const PageModel &pages, QObject *parent)
    : QAbstractTableModel(parent), m_pages(pages)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Row numbers are int in Qt's models, so a larger count is cut to the largest int.
    if (m_hits)
        return int(std::min<qint64>(m_hits->count(), std::numeric_limits<int>::max()));
    return int(m_found.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const TextHit h = hit(index.row());
    return index.column() == 0 ? QVariant(pageOf(h) + 1) : QVariant(context(h));
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("页") : QStringLiteral("内容");
}

void SearchResultModel::start(std::shared_ptr<const DecodedText> text)
{
    beginResetModel();
    m_text = std::move(text);
    m_found.clear();
    m_hits.reset();
    endResetModel();
}

void SearchResultModel::append(const std::vector<TextHit> &hits)
{
    // Once finish() has installed the list, it supplies the rows, so a late batch is ignored.
    if (hits.empty() || m_hits)
        return;
    const int first = int(m_found.size());
    beginInsertRows({}, first, first + int(hits.size()) - 1);
    m_found.insert(m_found.end(), hits.begin(), hits.end());
    endInsertRows();
}

void SearchResultModel::finish(std::shared_ptr<HitList> hits)
{
    // The rows shown so far are the list's first ones: only rows are added.
    const int before = rowCount();
    const qint64 count = hits ? hits->count() : 0;
    // Rows would have to be removed here, which the insert below cannot express, so the table is
    // reset instead.
    if (count < before) {
        clear();
        return;
    }
    const int after = int(std::min<qint64>(count, std::numeric_limits<int>::max()));
    // Announced before m_hits changes what rowCount() returns. With 200 rows shown and 1000 hits
    // in the list, rows 200 to 999 are inserted.
    if (after > before)
        beginInsertRows({}, before, after - 1);
    m_hits = std::move(hits);
    m_found.clear();
    if (after > before)
        endInsertRows();
}

void SearchResultModel::clear()
{
    beginResetModel();
    m_found.clear();
    m_hits.reset();
    endResetModel();
}

TextHit SearchResultModel::hit(int row) const
{
    return m_hits ? m_hits->at(row) : m_found[size_t(row)];
}

void SearchResultModel::pagesChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

int SearchResultModel::pageOf(const TextHit &hit) const
{
    // A place without a page gives -1, which is raised to the first page.
    return std::max(0, m_pages.pageAt(LinePosition{hit.offset, hit.sourceLine}));
}

QString SearchResultModel::context(const TextHit &hit) const
{
    if (!m_text || hit.sourceLine < 0 || hit.sourceLine >= m_text->lineCount())
        return {};
    const QByteArrayView line = m_text->line(hit.sourceLine);
    // Characters are found forward from a known boundary: the start of the hit's display line, or
    // of the one before it in the same source line, which display lines cut on boundaries.
    const LinePosition place{hit.offset, hit.sourceLine};
    const int page = m_pages.pageAt(place);
    qsizetype from = 0;
    if (page >= 0) {
        int n = std::max(0, m_pages.lineAt(page, place));
        LinePosition start = m_pages.linePos(page, n);
        if (n > 0 && hit.offset - start.Offset < 2 * kBefore &&
            m_pages.linePos(page, n - 1).SourceLine == hit.sourceLine)
            start = m_pages.linePos(page, n - 1);
        if (start.SourceLine == hit.sourceLine && start.Offset <= hit.offset)
            from = start.Offset;
    }
    // The last kBefore characters before the hit.
    std::vector<qsizetype> starts;
    // Steps a whole character at a time, and at least one byte, so the loop ends even where
    // charsForward() returns 0 at the line's end.
    for (qsizetype i = from; i < hit.offset; i += std::max<qsizetype>(1, charsForward(line, i, 1)))
        starts.push_back(i);
    // With 30 boundaries collected, starts[18] leaves exactly 12 characters before the hit; with
    // 12 or fewer, the text begins at from.
    const qsizetype begin = starts.size() > size_t(kBefore) ? starts[starts.size() - kBefore] : from;
    const qsizetype hitEnd = std::min<qsizetype>(line.size(), hit.offset + hit.length);
    const qsizetype end = hitEnd + charsForward(line, hitEnd, kAfter);
    // The ellipses tell whether the source line goes on beyond the excerpt, whatever its display
    // lines are. The pieces are escaped one by one so that the bold tags stay markup.
    return (begin > 0 ? QStringLiteral("…") : QString()) + shown(line.sliced(begin, hit.offset - begin)) +
           QStringLiteral("<b>") + shown(line.sliced(hit.offset, hitEnd - hit.offset)) + QStringLiteral("</b>") +
           shown(line.sliced(hitEnd, end - hitEnd)) + (end < line.size() ? QStringLiteral("…") : QString());
}
