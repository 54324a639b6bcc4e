#include "reader/MarkCaptions.h"

#include "platform/Cp936Codec.h"

#include <algorithm>

namespace MarkCaptions {
namespace {

// True when the byte at index lies at the start of a two-byte character. Lead bytes can also
// be trail bytes, so the text is walked from its beginning.
bool startsDoubleByte(QByteArrayView text, qsizetype index)
{
    qsizetype i = 0;
    while (i < index)
        i += (Cp936::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    return i == index && index + 1 < text.size() && Cp936::isLeadByte(static_cast<unsigned char>(text[index]));
}

} // namespace

QString padZero(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), u'0') + text;
}

QByteArray cutText(QByteArrayView cp936, int count)
{
    count = std::max(count, 0);
    if (cp936.size() <= count)
        return cp936.toByteArray();
    // Byte number count (1-based) is the one at index count - 1.
    const qsizetype keep = (count > 0 && startsDoubleByte(cp936, count - 1)) ? count - 1 : count;
    return cp936.first(keep).toByteArray() + "...";
}

QString markMenuCaption(const QString &rowCaption, QByteArrayView firstLineCp936)
{
    return QStringLiteral("第") + padZero(rowCaption, 3) + QStringLiteral(" 页 (") +
           Cp936::toUnicode(cutText(firstLineCp936, 20)) + u')';
}

QString markMenuCaption(const QString &rowCaption, const QString &firstLine)
{
    return markMenuCaption(rowCaption, QByteArrayView(Cp936::fromUnicode(firstLine)));
}

} // namespace MarkCaptions
