#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>

// Rows of the page list: page number, first text line and a page or bookmark icon.
// A model, so that books of 30,000 pages list at once.
class PageListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row {
        QString firstLine;
        int imageIndex = 0; // 0 plain page, 1 bookmarked
    };

    explicit PageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QVector<Row> rows);
    void clear();
    const Row &row(int index) const;
    QString caption(int index) const;
    void setFirstLine(int index, const QString &text);
    void setImageIndex(int index, int imageIndex);
    void setIcons(const QIcon &page, const QIcon &bookmark);

private:
    QVector<Row> m_rows;
    QIcon m_pageIcon;
    QIcon m_bookmarkIcon;
};
