/*
 * Holds the chapters and their pages in two parallel vectors, one entry a row, and answers which
 * chapter a page or source line falls in. The pages are derived from the source lines through
 * PagePlace, so a re-layout recomputes only them. The lookups are binary searches and need the
 * chapters in ascending line order, with pages that never decrease.
 */
#include "navigation/ChapterListModel.h"

#include "navigation/PagePlace.h"

#include <algorithm>

ChapterListModel::ChapterListModel(QObject *parent) : QAbstractTableModel(parent) {}

int ChapterListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_chapters.size());
}

int ChapterListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ChapterListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Pages are stored from 0 and shown from 1.
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(chapter(index.row()).title) : QVariant(page(index.row()) + 1);
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ChapterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("章节") : QStringLiteral("页");
}

void ChapterListModel::setChapters(std::vector<Chapter> chapters, const PageModel &pages)
{
    beginResetModel();
    m_chapters = std::move(chapters);
    m_pages.assign(m_chapters.size(), 0);
    // A negative page from the lookup is held at 0, so each row has a page that can be shown.
    for (size_t i = 0; i < m_chapters.size(); ++i)
        m_pages[i] = std::max(0, PagePlace::pageOf(pages, m_chapters[i].sourceLine));
    endResetModel();
}

void ChapterListModel::clear()
{
    beginResetModel();
    m_chapters.clear();
    m_pages.clear();
    endResetModel();
}

// Signals changed data instead of a reset, so views keep their selection and scroll position. Only
// column 1 is announced, since titles don't depend on the layout.
void ChapterListModel::remap(const PageModel &pages)
{
    for (size_t i = 0; i < m_chapters.size(); ++i)
        m_pages[i] = std::max(0, PagePlace::pageOf(pages, m_chapters[i].sourceLine));
    if (!m_chapters.empty())
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

int ChapterListModel::rowForPage(int page) const
{
    // With pages {0, 3, 3, 7}, page 3 gives row 2, the last of the two chapters starting there,
    // and page 6 gives row 2 as well. If the first chapter starts after page, the search stops at
    // the beginning and the result is -1.
    const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), page);
    return int(after - m_pages.begin()) - 1;
}

int ChapterListModel::rowAfter(int sourceLine) const
{
    const auto after = std::upper_bound(m_chapters.begin(), m_chapters.end(), sourceLine,
                                        [](int line, const Chapter &c) { return line < c.sourceLine; });
    return after == m_chapters.end() ? -1 : int(after - m_chapters.begin());
}

int ChapterListModel::rowBefore(int sourceLine, int offset) const
{
    // A heading is a whole source line: it stands above the place once its line starts above it.
    const int lastAbove = offset > 0 ? sourceLine : sourceLine - 1;
    const auto after = std::upper_bound(m_chapters.begin(), m_chapters.end(), lastAbove,
                                        [](int line, const Chapter &c) { return line < c.sourceLine; });
    return int(after - m_chapters.begin()) - 1;
}

QString ChapterListModel::placeText(int page, int pageCount) const
{
    const int row = rowForPage(page);
    if (row < 0)
        return {};
    const int first = m_pages[size_t(row)];
    // The chapter is the one being read up to the page before the next that starts on a later page.
    const auto next = std::upper_bound(m_pages.begin() + row, m_pages.end(), first);
    // The end is exclusive. With pages {0, 3, 3, 7} and 20 pages in all, page 5 lies in row 2,
    // from 3 up to 7, and reads "3/4"; page 9 lies in the last chapter, which runs to 20, and
    // reads "3/13".
    const int end = next == m_pages.end() ? pageCount : *next;
    return chapter(row).title + u' ' + QString::number(page - first + 1) + u'/' +
           QString::number(std::max(1, end - first));
}
