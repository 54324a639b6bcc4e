#pragma once

#include <QStyledItemDelegate>

// Draws a cell's text as rich text (the search results' hit in bold), elided at the cell's width.
class RichTextDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
