/*
 * Builds the row texts and file names of saved pages and reads the page index back out of a row.
 * pageRowText and pageIndexOfItem are a pair: a change to the characters around the number in one
 * must be matched in the other. Checks and cuts work on code page 936 bytes, where the character
 * on each side of the number takes two.
 */
#include "export/ExportNaming.h"

#include "platform/AppPaths.h"
#include "platform/BookTextCodec.h"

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

bool isValidFileName(const QByteArray &text)
{
    static const QByteArray forbidden("/\\:*?<>\"|");
    const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
    for (qsizetype i = 0; i < text.size();) {
        // A trail byte may equal "\" or "|" (東, 運) and is part of its character.
        const int length = BookText::characterLength(p + i, text.size() - i);
        if (length == 1 && forbidden.contains(char(p[i])))
            return false;
        // Stepping by whole characters keeps the next look at the start of a character.
        i += length;
    }
    return true;
}

bool isValidFileName(const QString &text)
{
    return isValidFileName(BookText::fromUnicode(text));
}

int pageIndexOfItem(const QString &rowText)
{
    const QByteArray bytes = BookText::fromUnicode(rowText);
    if (bytes.size() <= 4)
        return -1;
    bool ok = false;
    // "第03页" is 6 bytes; the 2 in the middle read "03", giving index 2. The size check above
    // guarantees at least one byte here.
    const int number = bytes.mid(2, bytes.size() - 4).toInt(&ok, 10);
    return ok ? number - 1 : -1;
}

QString pageRowText(int n, int pageCount)
{
    // In a book of 120 pages the width is 3, so page 7 becomes "第007页".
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
        // Bmp leaves the switch for the return below, which also gives the function a result after
        // the switch.
        break;
    }
    return QStringLiteral(".bmp");
}

QString pictureFileName(const QString &folder, const QString &prefix, const QString &rowText, PictureFormat format)
{
    return AppPaths::withTrailingSeparator(folder) + prefix + u'_' + rowText + pictureExtension(format);
}

} // namespace ExportNaming
