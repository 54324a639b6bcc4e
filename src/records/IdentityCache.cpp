#include "records/IdentityCache.h"

#include "platform/NativePath.h"
#include "records/DigestNameFile.h"

#include <sys/stat.h>

namespace {

DigestNameFile identities(const QString &path)
{
    return DigestNameFile(path, QStringLiteral("无法读取书的标识记录文件：\r\n"),
                          QStringLiteral("无法写入书的标识记录文件：\r\n"));
}

QByteArray keyOfStat(const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return {};
    const qint64 nanoseconds = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return QByteArray::number(quint64(st.st_dev), 16) + '-' + QByteArray::number(quint64(st.st_ino), 16) + '-' +
           QByteArray::number(qint64(st.st_size), 16) + '-' + QByteArray::number(nanoseconds, 16);
}

bool isDigest(QByteArrayView text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

IdentityCache::IdentityCache(QString filePath) : m_path(std::move(filePath)) {}

QByteArray IdentityCache::keyOf(const QString &path)
{
    struct stat st = {};
    return ::stat(NativePath::encode(path).constData(), &st) == 0 ? keyOfStat(st) : QByteArray();
}

QString IdentityCache::digest(QByteArrayView key) const
{
    const QByteArray kept = identities(m_path).name(key);
    return isDigest(kept) ? QString::fromLatin1(kept).toUpper() : QString();
}

QString IdentityCache::remember(QByteArrayView key, const QString &digest) const
{
    if (!isDigest(digest.toLatin1()))
        return {};
    return identities(m_path).remember(key, digest.toLatin1());
}
