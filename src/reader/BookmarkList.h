#pragma once

#include "text/PageMarks.h"
#include "text/PagePositions.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The bookmarks of the open book: one row per marked page (0-based), in page order, each with the
// caption its menu entries show. The one place the marks are held: the bookmark commands change
// it, and the menus, the page list's icons and the painted pages (through the page model) read it.
// A caption is made when its page is marked, from the page's first line as shown then, and keeps
// that text: a script conversion later does not change it.
class BookmarkList final : public QAbstractListModel, public PageMarks
{
    Q_OBJECT
public:
    // The data role of a row's page (an int); Qt::DisplayRole gives its caption.
    static constexpr int PageRole = Qt::UserRole + 1;
    // The first line of a page as the page list shows it, for the caption of a new mark.
    using FirstLineSource = std::function<QString(int page)>;

    explicit BookmarkList(QObject *parent = nullptr);

    void setFirstLineSource(FirstLineSource source)
    {
        m_firstLine = std::move(source);
    }
    // "第007 页 (first line...)" of page, from the first-line source.
    QString captionOf(int page) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int count() const
    {
        return int(m_marks.size());
    }
    bool contains(int page) const;
    // The marked pages in ascending order.
    QList<int> pages() const;
    int pageAt(int row) const
    {
        return m_marks.at(row).page;
    }
    QString captionAt(int row) const
    {
        return m_marks.at(row).caption;
    }
    // The place in the text a mark keeps when it has one (the record's, or the one it was made at
    // before the lines were cut again): it stays the mark's place whatever page holds it.
    std::optional<PageStart> placeAt(int row) const
    {
        return m_marks.at(row).place;
    }

    // Marks page at its place in page order; false when it is marked already (or negative).
    bool add(int page);
    // Removes the mark of page; false when it had none.
    bool remove(int page);
    // The marks of a book as it opens (or as its lines were cut again), in place of all others;
    // pages named twice count once. places, when given, holds the place of each page's mark.
    void reset(const QList<int> &pages, const QList<PageStart> &places = {});
    void clear()
    {
        reset({});
    }

    bool isMarked(int page) const override
    {
        return contains(page);
    }
    void setMarked(int page, bool on) override;

signals:
    // The mark of page was set or removed; emitted after the rows changed, once per page.
    void markChanged(int page);

private:
    struct Mark
    {
        int page = 0;
        QString caption;
        std::optional<PageStart> place;
    };
    // The row of page, or of the first later page (count() when none).
    int lowerBound(int page) const;

    QList<Mark> m_marks; // ascending by page
    FirstLineSource m_firstLine;
};
