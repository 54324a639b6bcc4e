#include "export/ExportNaming.h"

#include "platform/AppPaths.h"
#include "platform/Cp936Codec.h"

namespace ExportNaming {

QString padNumber(int n, int d)
{
    return QString::number(n).rightJustified(d, u'0');
}

QString nameBeforeDot(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

bool isValidFileName(const QByteArray &cp936)
{
    static const QByteArray forbidden("/\\:*?<>\"|");
    for (qsizetype i = 0; i < cp936.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp936[i]);
        if (Cp936::isLeadByte(b) && i + 1 < cp936.size()) {
            ++i; // a trail byte may equal "\" or "|" (東, 運) and is part of the character
            continue;
        }
        if (forbidden.contains(char(b)))
            return false;
    }
    return true;
}

bool isValidFileName(const QString &text)
{
    return isValidFileName(Cp936::fromUnicode(text));
}

int pageIndexOfItem(const QString &rowText)
{
    const QByteArray bytes = Cp936::fromUnicode(rowText);
    if (bytes.size() <= 4)
        return -1;
    bool ok = false;
    const int number = bytes.mid(2, bytes.size() - 4).toInt(&ok, 10);
    return ok ? number - 1 : -1;
}

QString pageRowText(int n, int pageCount)
{
    const int digits = int(QString::number(pageCount).size());
    return QStringLiteral("第") + padNumber(n, digits) + QStringLiteral("页");
}

QString pictureExtension(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return QStringLiteral(".jpg");
    case PictureFormat::Gif:
        return QStringLiteral(".gif");
    case PictureFormat::Png:
        return QStringLiteral(".png");
    case PictureFormat::Bmp:
        break;
    }
    return QStringLiteral(".bmp");
}

QString pictureFileName(const QString &folder, const QString &prefix, const QString &rowText, PictureFormat format)
{
    return AppPaths::withTrailingSeparator(folder) + prefix + u'_' + rowText + pictureExtension(format);
}

} // namespace ExportNaming
