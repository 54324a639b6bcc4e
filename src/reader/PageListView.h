#pragma once

#include <QTableView>

// The page list (RzListViewPages): a row per page, its number and first line, read as a list. A
// table without grid or row header rather than a tree: a tree lays every row out again whenever
// rows come or the current one changes, which for the 400,000 pages of a gigabyte book costs a
// tenth of a second and a few dozen bytes a row; the table's rows are all one height and cost
// nothing each. Home and End go to the first and last page, as in a list.
class PageListView final : public QTableView
{
    Q_OBJECT
public:
    explicit PageListView(QWidget *parent = nullptr);

    // Rows as high as the font and the row icons need.
    void fitRowHeight();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent *event) override;
};
