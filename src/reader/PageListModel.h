#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <functional>

class BookmarkList;

// Rows of the page list: page number, first text line and a page or bookmark icon.
// A model whose rows are made when the view asks for them, so that a book of 30,000 pages lists
// at once and holds nothing per page: a row's first line comes from the caption source, and only
// the icons of a model standing alone are remembered (the window's rows read them from the
// bookmark list).
class PageListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row
    {
        QString firstLine;
        int imageIndex = 0; // 0 plain page, 1 bookmarked
    };
    // Gives the first text line of a row; called only for the rows that are shown or asked for.
    using CaptionSource = std::function<QString(int row)>;
    // Turns a first line as the source gives it into the line shown (the script shown).
    using CaptionFilter = std::function<QString(const QString &line)>;

    explicit PageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces the rows with count plain rows whose first lines come from source, unfiltered.
    void setRows(int count, CaptionSource source);
    // Keeps the rows and their source but shows their first lines through filter from now on, in
    // place of any filter before (filters never pile up).
    void setCaptionFilter(CaptionFilter filter);
    // Keeps the rows and their icons but takes their first lines from source from now on.
    void setCaptionSource(CaptionSource source);
    const CaptionSource &captionSource() const
    {
        return m_source;
    }
    // Adds plain rows up to count, from the same source (a book that grows as it is split).
    void growRows(int count);
    // Rows [from, to) show their pages' first lines again (pages laid out since they were shown).
    void refreshRows(int from, int to);
    void clear();
    Row row(int index) const;
    QString caption(int index) const;
    QString firstLine(int index) const;
    // The icon of a row of a model without a bookmark list; with one, the list decides.
    void setImageIndex(int index, int imageIndex);
    void setIcons(const QIcon &page, const QIcon &bookmark);
    // The rows show the bookmark icon on the pages marked in marks, and follow its changes.
    void setBookmarks(const BookmarkList *marks);

private:
    int imageIndex(int index) const;

    int m_count = 0;
    const BookmarkList *m_marks = nullptr;
    CaptionSource m_source;
    CaptionFilter m_filter;
    QHash<int, int> m_imageIndex;            // without a list: rows whose icon is not the plain page
    mutable QHash<int, QString> m_firstLine; // first lines asked for lately
    QIcon m_pageIcon;
    QIcon m_bookmarkIcon;
};
