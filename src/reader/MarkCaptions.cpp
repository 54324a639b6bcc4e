#include "reader/MarkCaptions.h"

#include "platform/BookTextCodec.h"

#include <algorithm>

namespace MarkCaptions {
namespace {

// The longest start of text, at most count bytes, that ends at a character's end. Lead bytes can
// also be trail bytes, so the text is walked from its beginning.
qsizetype wholeCharacters(QByteArrayView text, qsizetype count)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    qsizetype i = 0;
    while (i < count) {
        const int length = BookText::characterLength(p + i, text.size() - i);
        if (i + length > count)
            break;
        i += length;
    }
    return i;
}

} // namespace

QString padZero(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), u'0') + text;
}

QByteArray cutText(QByteArrayView text, int count)
{
    count = std::max(count, 0);
    if (text.size() <= count)
        return text.toByteArray();
    return text.first(wholeCharacters(text, count)).toByteArray() + "...";
}

QString markMenuCaption(const QString &rowCaption, QByteArrayView firstLine)
{
    return QStringLiteral("第") + padZero(rowCaption, 3) + QStringLiteral(" 页 (") +
           BookText::toUnicode(cutText(firstLine, 20)) + u')';
}

QString markMenuCaption(const QString &rowCaption, const QString &firstLine)
{
    return markMenuCaption(rowCaption, QByteArrayView(BookText::fromUnicode(firstLine)));
}

} // namespace MarkCaptions
