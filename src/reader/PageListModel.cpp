#include "reader/PageListModel.h"

PageListModel::PageListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int PageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PageListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(caption(index.row())) : QVariant(r.firstLine);
    if (role == Qt::DecorationRole && index.column() == 0)
        return r.imageIndex == 1 ? m_bookmarkIcon : m_pageIcon;
    return {};
}

QVariant PageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("页码") : QStringLiteral("首行内容");
}

void PageListModel::setRows(QVector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PageListModel::clear()
{
    setRows({});
}

const PageListModel::Row &PageListModel::row(int index) const
{
    return m_rows.at(index);
}

QString PageListModel::caption(int index) const
{
    return QString::number(index + 1);
}

void PageListModel::setFirstLine(int index, const QString &text)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].firstLine = text;
    emit dataChanged(this->index(index, 1), this->index(index, 1));
}

void PageListModel::setImageIndex(int index, int imageIndex)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].imageIndex = imageIndex;
    emit dataChanged(this->index(index, 0), this->index(index, 0));
}

void PageListModel::setIcons(const QIcon &page, const QIcon &bookmark)
{
    m_pageIcon = page;
    m_bookmarkIcon = bookmark;
}
