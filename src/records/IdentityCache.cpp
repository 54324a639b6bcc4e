#include "records/IdentityCache.h"

#include "records/DigestNameFile.h"

namespace {

DigestNameFile identities(const QString &path)
{
    return DigestNameFile(path, QStringLiteral("无法读取书的标识记录文件：\r\n"),
                          QStringLiteral("无法写入书的标识记录文件：\r\n"));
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
