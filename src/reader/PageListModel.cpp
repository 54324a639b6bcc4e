/*
 * Serves the page list's rows on demand: the view asks data(), which makes the number from the
 * row, the first line from the source and filter, and the icon from the bookmark list or the local
 * icon table. First lines are kept in a small cache, so whatever changes what a line would read
 * must drop the affected entries before it emits dataChanged, as the setters and refreshRows do.
 */
#include "reader/PageListModel.h"

#include "reader/BookmarkList.h"

#include <algorithm>

namespace {
// Enough for every row a tall list shows and then some; a scroll through the book never grows it.
constexpr qsizetype kKeptFirstLines = 512;
} // namespace

PageListModel::PageListModel(QObject *parent) : QAbstractTableModel(parent) {}

int PageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int PageListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(caption(index.row())) : QVariant(firstLine(index.row()));
    if (role == Qt::DecorationRole && index.column() == 0)
        return imageIndex(index.row()) == 1 ? m_bookmarkIcon : m_pageIcon;
    return {};
}

QVariant PageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("页码") : QStringLiteral("首行内容");
}

void PageListModel::setRows(int count, CaptionSource source)
{
    beginResetModel();
    m_count = std::max(0, count);
    m_source = std::move(source);
    // New rows start unfiltered, so a filter has to be set again after this; the bookmark list and
    // the icons stay.
    m_filter = nullptr;
    m_imageIndex.clear();
    m_firstLine.clear();
    endResetModel();
}

void PageListModel::growRows(int count)
{
    if (count <= m_count)
        return;
    // Growing from 100 to 150 announces rows 100 to 149; m_count has to change between the begin
    // and end calls, where views expect it.
    beginInsertRows(QModelIndex(), m_count, count - 1);
    m_count = count;
    endInsertRows();
}

void PageListModel::refreshRows(int from, int to)
{
    from = std::max(0, from);
    to = std::min(to, m_count);
    if (from >= to)
        return;
    // Rows outside the range keep their cached lines; erase hands back the next entry, so the loop
    // steps forward itself only when nothing was removed.
    for (auto it = m_firstLine.begin(); it != m_firstLine.end();) {
        if (it.key() >= from && it.key() < to)
            it = m_firstLine.erase(it);
        else
            ++it;
    }
    emit dataChanged(index(from, 1), index(to - 1, 1));
}

void PageListModel::setCaptionSource(CaptionSource source)
{
    m_source = std::move(source);
    m_firstLine.clear();
    if (m_count > 0)
        emit dataChanged(index(0, 1), index(m_count - 1, 1));
}

void PageListModel::setCaptionFilter(CaptionFilter filter)
{
    m_filter = std::move(filter);
    m_firstLine.clear();
    if (m_count > 0)
        emit dataChanged(index(0, 1), index(m_count - 1, 1));
}

void PageListModel::clear()
{
    setRows(0, {});
}

PageListModel::Row PageListModel::row(int index) const
{
    return {firstLine(index), imageIndex(index)};
}

int PageListModel::imageIndex(int index) const
{
    if (m_marks)
        return m_marks->contains(index) ? 1 : 0;
    return m_imageIndex.value(index);
}

QString PageListModel::caption(int index) const
{
    return QString::number(index + 1);
}

QString PageListModel::firstLine(int index) const
{
    if (index < 0 || index >= m_count || !m_source)
        return {};
    if (const auto kept = m_firstLine.constFind(index); kept != m_firstLine.cend())
        return *kept;
    // A full cache is emptied at once: the 513th line drops the 512 before it, and rows still on
    // show are fetched anew when next asked for.
    if (m_firstLine.size() >= kKeptFirstLines)
        m_firstLine.clear();
    const QString text = m_filter ? m_filter(m_source(index)) : m_source(index);
    m_firstLine.insert(index, text);
    return text;
}

void PageListModel::setImageIndex(int index, int imageIndex)
{
    if (index < 0 || index >= m_count)
        return;
    // Plain pages are stored as absence, which value() reads back as 0.
    if (imageIndex == 0)
        m_imageIndex.remove(index);
    else
        m_imageIndex.insert(index, imageIndex);
    emit dataChanged(this->index(index, 0), this->index(index, 0));
}

void PageListModel::setIcons(const QIcon &page, const QIcon &bookmark)
{
    m_pageIcon = page;
    m_bookmarkIcon = bookmark;
}

void PageListModel::setBookmarks(const BookmarkList *marks)
{
    // The old list's destroyed handler must go too, or its later deletion would clear the pointer
    // to the new list.
    if (m_marks)
        disconnect(m_marks, nullptr, this, nullptr);
    m_marks = marks;
    if (marks) {
        connect(marks, &BookmarkList::markChanged, this, [this](int page) {
            // Marks on pages past the current rows are passed over; once growRows brings those
            // rows in, their icon is read from the list.
            if (page < m_count)
                emit dataChanged(index(page, 0), index(page, 0));
        });
        connect(marks, &QObject::destroyed, this, [this] { m_marks = nullptr; });
    }
    if (m_count > 0)
        emit dataChanged(index(0, 0), index(m_count - 1, 0));
}
