/*
 * Reads a folder through the system's directory calls, keeps its regular .txt files, sorts them
 * and appends them to the caller's lists. Names are tested and looked up as raw bytes; the decoded
 * text serves for sorting and for the path handed out. Paths and sizes grow together, so several
 * calls can fill the same pair of lists.
 */
#include "library/FolderListing.h"

#include "platform/NativePath.h"

#include <QCollator>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace FolderListing {
namespace {

struct Found
{
    QString name;
    qint64 size = 0;
    QByteArray nativeName;
    // Computed once per file, so sorting compares ready keys instead of collating the names at
    // each comparison.
    QCollatorSortKey key;
};

// The "C" locale collates code points and ignores numeric mode; fall back to Chinese then.
QCollator fileNameCollator()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::China);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool nativeTxtName(const char *name, size_t length)
{
    // A shorter name would put the pointer below before the start of the name.
    if (length < 4)
        return false;
    const char *ext = name + length - 4;
    // Setting bit 0x20 turns an ASCII capital into its small letter: T is 0x54 and becomes 0x74,
    // t.
    return ext[0] == '.' && (ext[1] | 0x20) == 't' && (ext[2] | 0x20) == 'x' && (ext[3] | 0x20) == 't';
}

} // namespace

QString sizeText(qint64 bytes, const QLocale &locale)
{
    if (bytes == 0)
        return QStringLiteral("0KB");
    if (bytes <= 1024)
        return QStringLiteral("1KB");
    // 1535 bytes leave a remainder of 511 and give 1KB; 1536 leave 512 and give 2KB.
    const qint64 kb = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    // Sizes always show their thousands separator, also under the "C" locale that omits it.
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    return grouped.toString(kb) + QStringLiteral("KB");
}

bool hasTxtExtension(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

int listFolderTxt(const QString &folder, QStringList &paths, QStringList &sizes)
{
    if (folder.isEmpty())
        return 0;
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    const QByteArray nativeDir = NativePath::encode(dir);
    DIR *handle = opendir(nativeDir.constData());
    if (!handle)
        return 0;

    const QCollator collator = fileNameCollator();
    std::vector<Found> found;
    while (const dirent *entry = readdir(handle)) {
        const size_t length = strlen(entry->d_name);
        // The dot test drops hidden files as well as the "." and ".." entries.
        if (entry->d_name[0] == '.' || !nativeTxtName(entry->d_name, length))
            continue;
        const QByteArray nativeName(entry->d_name, qsizetype(length));
        struct stat st;
        // stat follows links, so a link to a regular file is kept and a dangling one is dropped.
        if (stat((nativeDir + nativeName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Qt's own listing turns names that are not UTF-8 into other names; these keep their bytes.
        QString name = NativePath::decodeName(nativeDir, nativeName);
        QCollatorSortKey key = collator.sortKey(name);
        found.push_back({std::move(name), qint64(st.st_size), nativeName, std::move(key)});
    }
    closedir(handle);

    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        const int order = a.key.compare(b.key);
        // "A.txt" and "a.txt" collate as equal; comparing the bytes gives them a fixed order, the
        // capital first.
        return order != 0 ? order < 0 : a.nativeName < b.nativeName;
    });
    const QLocale locale = QLocale::system();
    for (const Found &file : found) {
        paths.append(dir + file.name);
        sizes.append(sizeText(file.size, locale));
    }
    return int(found.size());
}

} // namespace FolderListing
