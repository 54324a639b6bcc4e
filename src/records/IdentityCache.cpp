/*
 * Keeps a digest and a reading place for a key as one text value in a DigestNameFile, and checks
 * that text again when it is read. Only the path is held between calls: each lookup or write makes
 * a new DigestNameFile on it. A value is 32 hexadecimal digits, optionally followed by a comma and
 * seven numbers, whose order placeText and parsePlace must share. A value that fails the checks
 * reads as absent.
 */
#include "records/IdentityCache.h"

#include "records/DigestNameFile.h"

#include <QList>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr qsizetype kDigestLength = 32;

DigestNameFile identities(const QString &path)
{
    return DigestNameFile(path, QStringLiteral("无法读取书的标识记录文件：\r\n"),
                          QStringLiteral("无法写入书的标识记录文件：\r\n"));
}

bool isDigest(QByteArrayView text)
{
    if (text.size() != kDigestLength)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The digest part of a kept value ("digest" or "digest,place"), or empty.
QByteArrayView digestOf(QByteArrayView value)
{
    // A longer value needs a comma right after the digest, so 33 hexadecimal digits are refused,
    // not cut; a shorter one fails in isDigest.
    if (value.size() > kDigestLength && value[kDigestLength] != ',')
        return {};
    const QByteArrayView digest = value.first(std::min(value.size(), kDigestLength));
    return isDigest(digest) ? digest : QByteArrayView();
}

QByteArray placeText(const LeftPlace &place)
{
    const QList<qint64> numbers{place.page,      place.start.SourceLine, place.start.Offset,           place.lineStart,
                                place.pageCount, place.wrap.width,       place.wrap.avoidPunct ? 1 : 0};
    QByteArray text;
    for (const qint64 n : numbers)
        text += ',' + QByteArray::number(n);
    return text;
}

std::optional<LeftPlace> parsePlace(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split(',');
    if (parts.size() != 7)
        return std::nullopt;
    qint64 n[7];
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        n[i] = parts[i].toLongLong(&ok);
        // lineStart (index 3) may use the full 64 bits; the other numbers are refused above
        // 2147483647, so the casts to int below lose nothing.
        if (!ok || n[i] < 0 || (i != 3 && n[i] > std::numeric_limits<std::int32_t>::max()))
            return std::nullopt;
    }
    if (n[6] > 1)
        return std::nullopt;
    LeftPlace place;
    place.page = int(n[0]);
    // The text holds the source line at index 1 and the offset at index 2, while LinePosition is
    // built with the offset first.
    place.start = LinePosition{std::int32_t(n[2]), std::int32_t(n[1])};
    place.lineStart = n[3];
    place.pageCount = int(n[4]);
    place.wrap = WrapRules{int(n[5]), n[6] == 1};
    return place;
}

} // namespace

IdentityCache::IdentityCache(QString filePath) : m_path(std::move(filePath)) {}

QString IdentityCache::digest(QByteArrayView key) const
{
    const QByteArray kept = identities(m_path).name(key);
    return QString::fromLatin1(digestOf(kept)).toUpper();
}

std::optional<LeftPlace> IdentityCache::place(QByteArrayView key) const
{
    const QByteArray kept = identities(m_path).name(key);
    // A bare digest has no place, and slicing it at 33 would go past its end.
    if (digestOf(kept).isEmpty() || kept.size() <= kDigestLength)
        return std::nullopt;
    return parsePlace(QByteArrayView(kept).sliced(kDigestLength + 1));
}

QString IdentityCache::remember(QByteArrayView key, const QString &digest) const
{
    const QByteArray made = digest.toLatin1();
    if (!isDigest(made))
        return {};
    const DigestNameFile file = identities(m_path);
    const QByteArray kept = file.name(key);
    // This is a view into kept, which must outlive it. For an equal digest the tail from index 32,
    // comma included, is carried over unparsed; it is empty when no place was kept.
    const QByteArrayView keptDigest = digestOf(kept);
    // The place the book was left at belongs to its digest: a book changed loses it.
    if (!keptDigest.isEmpty() && keptDigest.compare(made, Qt::CaseInsensitive) == 0)
        return file.remember(key, made + kept.sliced(kDigestLength));
    return file.remember(key, made);
}

QString IdentityCache::rememberPlace(QByteArrayView key, const QString &digest, const LeftPlace &place) const
{
    const QByteArray made = digest.toLatin1();
    if (!isDigest(made))
        return {};
    return identities(m_path).remember(key, made + placeText(place));
}
