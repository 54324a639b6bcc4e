#pragma once

#include "export/PictureFormat.h"

#include <QByteArray>
#include <QString>

// Row texts and file names of saved pages. A row is "第" + page number + "页" with the number
// padded to the digits of the page count, so rows sort in page order and name the files.
namespace ExportNaming {

// The decimal text of n with "0" added on the left up to d characters; a longer text stays as it is.
QString padNumber(int n, int d);
// The part of a file name before its first "." (the whole name when it has none).
QString nameBeforeDot(const QString &fileName);
// True when the text holds none of / \ : * ? < > " |, read character by character as book text
// so that a later byte of a character is never taken for one of them.
bool isValidFileName(const QByteArray &text);
bool isValidFileName(const QString &text);
// The 0-based page index of a row: the text without its first two and last two code page 936
// bytes ("第" and "页") read as a decimal number, minus 1; -1 when that is not a number.
int pageIndexOfItem(const QString &rowText);
// The row of page n (1-based) in a book of pageCount pages.
QString pageRowText(int n, int pageCount);

// ".jpg", ".gif", ".png" or ".bmp".
QString pictureExtension(PictureFormat format);
// folder (separator added when missing, AppPaths::withTrailingSeparator) + prefix + "_" + row + extension.
QString pictureFileName(const QString &folder, const QString &prefix, const QString &rowText, PictureFormat format);

} // namespace ExportNaming
