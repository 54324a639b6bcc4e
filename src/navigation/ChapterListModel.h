#pragma once

#include "navigation/ChapterDetector.h"

#include <QAbstractTableModel>
#include <vector>

class PageModel;

// Rows of the chapter list: a heading's title and its page. Chapters are held by source line; their
// pages are worked out from the page model, again after every re-layout.
class ChapterListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ChapterListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setChapters(std::vector<Chapter> chapters, const PageModel &pages);
    void clear();
    // Works out every chapter's page again (after the pages changed size or number).
    void remap(const PageModel &pages);

    const Chapter &chapter(int row) const
    {
        return m_chapters[size_t(row)];
    }
    // The 0-based page of a row's chapter.
    int page(int row) const
    {
        return m_pages[size_t(row)];
    }
    // The row of the chapter being read on page (0-based): the last one that starts on or before
    // it; -1 when none does.
    int rowForPage(int page) const;
    // The row of the first heading below the place at the top of the view (source line, byte offset);
    // -1 when none is.
    int rowAfter(int sourceLine) const;
    // The row of the last heading above that place (a heading standing at it is not above it); -1
    // when none is.
    int rowBefore(int sourceLine, int offset) const;
    // Where page (0-based, of pageCount) lies in its chapter: "title n/N", N the pages the chapter is
    // the one being read on; empty before the first heading.
    QString placeText(int page, int pageCount) const;

private:
    std::vector<Chapter> m_chapters;
    std::vector<int> m_pages;
};
