#pragma once

#include "navigation/TextSearch.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class DecodedText;
class HitList;
class PageModel;

// Rows of the search results: every hit of the search with its page and the text around it, the
// hit marked bold (a rich text of the row's second column). Filled with the first hits as the search
// finds them; once it has finished, the rows are all its hits, read from the hit list as they are
// shown, so no more than the list's bounded places are held whatever the count.
class SearchResultModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The characters of text shown before and after a hit.
    static constexpr int kBefore = 12;
    static constexpr int kAfter = 24;

    explicit SearchResultModel(const PageModel &pages, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A new search of text: no rows.
    void start(std::shared_ptr<const DecodedText> text);
    // Hits found while the search runs, in order.
    void append(const std::vector<TextHit> &hits);
    // The search finished: every one of its hits is a row.
    void finish(std::shared_ptr<HitList> hits);
    void clear();
    // The book's lines were dealt into other pages: the page column shows the new ones.
    void pagesChanged();

    // The hit of a row.
    TextHit hit(int row) const;
    // The 0-based page of a hit.
    int pageOf(const TextHit &hit) const;
    // The text around a hit as rich text, the hit bold.
    QString context(const TextHit &hit) const;

private:
    const PageModel &m_pages;
    std::shared_ptr<const DecodedText> m_text;
    std::vector<TextHit> m_found;    // while the search runs
    std::shared_ptr<HitList> m_hits; // once it has finished
};
