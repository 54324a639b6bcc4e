#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Captions of the bookmark menu entries: "第007 页 (first line of the page...)".
namespace MarkCaptions {

// "0" in front of the text until it is at least width characters long.
QString padZero(const QString &text, int width);

// Book text cut to at most count bytes with "..." appended when it is longer; a character that
// would be cut is left out whole.
QByteArray cutText(QByteArrayView text, int count);

// "第" + padZero(rowCaption, 3) + " 页 (" + cutText(firstLine, 20) + ")".
QString markMenuCaption(const QString &rowCaption, QByteArrayView firstLine);
// The same for a first line held as text (the page list's row); it is measured in book text bytes.
QString markMenuCaption(const QString &rowCaption, const QString &firstLine);

} // namespace MarkCaptions
