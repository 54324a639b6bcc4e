/*
 * Paints a cell in two passes: the style draws the item without its text, then a QTextDocument
 * lays out the cell's HTML and draws it inside the style's text rectangle.
 */
#include "navigation/RichTextDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

void RichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString html = item.text;
    // Emptied so that the style draws only the item's background and state; otherwise the raw
    // markup would show under the rich text.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = item.palette;
    if (item.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
    painter->save();
    // Centred vertically, but a document taller than the cell starts at its top: (20 - 30) / 2
    // gives -5, raised to 0.
    painter->translate(text.left(), text.top() + std::max(0, (text.height() - int(document.size().height())) / 2));
    painter->setClipRect(text.translated(-text.topLeft()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}
