/*
 * Holds the marks as a list sorted by page without duplicates, which lookups by binary search
 * depend on. Single changes go through add and remove, while reset swaps the whole list. Each of
 * them finishes the model's row or reset notification before it emits markChanged, so a listener
 * already sees the new state.
 */
#include "reader/BookmarkList.h"

#include "reader/MarkCaptions.h"

#include <algorithm>

BookmarkList::BookmarkList(QObject *parent) : QAbstractListModel(parent) {}

QString BookmarkList::captionOf(int page) const
{
    // Pages count from 0 here and from 1 in the caption; without a first-line source the line is
    // empty.
    return MarkCaptions::markMenuCaption(QString::number(page + 1), m_firstLine ? m_firstLine(page) : QString());
}

int BookmarkList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant BookmarkList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return captionAt(index.row());
    if (role == PageRole)
        return pageAt(index.row());
    return {};
}

int BookmarkList::lowerBound(int page) const
{
    // With marks on pages 2, 5 and 9, page 5 gives row 1, page 6 gives row 2 and page 10 gives 3,
    // which equals count().
    const auto at =
        std::lower_bound(m_marks.cbegin(), m_marks.cend(), page, [](const Mark &m, int p) { return m.page < p; });
    return int(at - m_marks.cbegin());
}

bool BookmarkList::contains(int page) const
{
    const int row = lowerBound(page);
    return row < count() && m_marks.at(row).page == page;
}

QList<int> BookmarkList::pages() const
{
    QList<int> out;
    out.reserve(m_marks.size());
    for (const Mark &m : m_marks)
        out.append(m.page);
    return out;
}

bool BookmarkList::add(int page)
{
    if (page < 0 || contains(page))
        return false;
    const int row = lowerBound(page);
    beginInsertRows(QModelIndex(), row, row);
    // A mark added here has no place; only reset supplies one.
    m_marks.insert(row, Mark{page, captionOf(page), std::nullopt});
    endInsertRows();
    emit markChanged(page);
    return true;
}

bool BookmarkList::remove(int page)
{
    if (!contains(page))
        return false;
    const int row = lowerBound(page);
    beginRemoveRows(QModelIndex(), row, row);
    m_marks.removeAt(row);
    endRemoveRows();
    emit markChanged(page);
    return true;
}

void BookmarkList::reset(const QList<int> &pages, const QList<PageStart> &places)
{
    std::vector<std::pair<int, std::optional<PageStart>>> marks;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Pairs page and place before sorting, so they stay together; places may be shorter than
        // pages.
        if (pages[i] >= 0)
            marks.emplace_back(pages[i], i < places.size() ? std::optional(places[i]) : std::nullopt);
    }
    // The first of a page's marks is the one kept.
    std::stable_sort(marks.begin(), marks.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Pages 7, 3, 7 with places A, B become 3 with B and 7 with A; the second 7 is dropped.
    marks.erase(
        std::unique(marks.begin(), marks.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
        marks.end());
    QList<int> sorted;
    for (const auto &mark : marks)
        sorted.append(mark.first);
    // Taken before the list is cleared, for the comparison below.
    const QList<int> before = this->pages();
    // Also with the same pages: the captions are the new book's.
    beginResetModel();
    m_marks.clear();
    m_marks.reserve(qsizetype(marks.size()));
    for (const auto &[page, place] : marks)
        m_marks.append(Mark{page, captionOf(page), place});
    endResetModel();

    // Every page whose mark came or went: those in one list and not the other.
    std::vector<int> changed;
    // Needs both lists ascending: 2, 5 before and 5, 9 now give 2 and 9, while 5 stays silent.
    std::set_symmetric_difference(before.cbegin(), before.cend(), sorted.cbegin(), sorted.cend(),
                                  std::back_inserter(changed));
    for (const int page : changed)
        emit markChanged(page);
}

void BookmarkList::setMarked(int page, bool on)
{
    if (on)
        add(page);
    else
        remove(page);
}
