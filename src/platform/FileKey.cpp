/*
 * One stat call supplies all four fields of the key, so they come from the same look at the file.
 */
#include "platform/FileKey.h"

#include "platform/NativePath.h"

#include <sys/stat.h>

QByteArray FileKey::of(const QString &path)
{
    struct stat st = {};
    if (::stat(NativePath::encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // 2 s and 5 ns give 2000000005.
    const qint64 nanoseconds = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return QByteArray::number(quint64(st.st_dev), 16) + '-' + QByteArray::number(quint64(st.st_ino), 16) + '-' +
           QByteArray::number(qint64(st.st_size), 16) + '-' + QByteArray::number(nanoseconds, 16);
}
