/*
 * Sets up a table to look and move like a plain list of equally high rows. The row height is
 * worked out from the font and icon size at construction and again after a font or style change,
 * and cursor keys are narrowed to movement between rows.
 */
#include "reader/PageListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>

PageListView::PageListView(QWidget *parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fitRowHeight();
}

void PageListView::fitRowHeight()
{
    // What a tree row of the same font and icon would take.
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // A font 15 pixels high beside a 16 pixel icon gives rows of 18. With the header's Fixed mode
    // the reader cannot drag them to another height.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height(), icon) + 2);
}

QModelIndex PageListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A row is a page: the keys move between rows only.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    switch (cursorAction) {
    case MoveHome:
        return rows > 0 ? model()->index(0, 0, rootIndex()) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? model()->index(rows - 1, 0, rootIndex()) : QModelIndex();
    case MoveLeft:
    case MoveRight:
    case MoveNext:
    case MovePrevious:
        // Returning the current index leaves the cursor where it is.
        return currentIndex();
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void PageListView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowHeight();
}
