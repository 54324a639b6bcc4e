#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The .txt files of one folder, as the file list shows them.
namespace FolderListing {

// Size in whole kilobytes with the locale's thousands separator: 0 -> "0KB", 1..1024 and
// negative (unknown) -> "1KB", larger sizes divided by 1024, halves rounded away from zero.
QString sizeText(qint64 bytes, const QLocale &locale = QLocale::system());

// True when the name ends in ".txt", letter case ignored.
bool hasTxtExtension(const QString &fileName);

// Appends the full path and size text of every .txt file directly in the folder (not hidden,
// regular files or links to them, letter case of the extension ignored), sorted by name with a
// numeric-aware collation so 第2章 comes before 第10章, and gives how many it appended.
// An empty or missing folder gives 0. Names whose bytes are not UTF-8 are listed too, read as
// NativePath reads them (code page 936 where that is exact), and open through NativePath.
int listFolderTxt(const QString &folder, QStringList &paths, QStringList &sizes);

} // namespace FolderListing
