#pragma once

#include "text/LeftPlace.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Data/Identity.dat: the identity digest last made of a book's file, found by its FileKey (what the
// system says of the file) without reading it, so a book opened before finds its records at once;
// and, after it, where the book was left (LeftPlace), so its page shows before the book is all
// read. One "key=digest" or "key=digest,page,line,offset,lineStart,pages,width,marks" line per
// file, newest first, at most DigestNameFile::MaxLines lines. A hint, never the truth: the digest is
// made all the same, and a file changed without a new modification time is found out then.
class IdentityCache final
{
public:
    explicit IdentityCache(QString filePath);

    // The digest kept for key: 32 hexadecimal digits, or empty when there is none (or the line is
    // damaged, or the file cannot be read).
    QString digest(QByteArrayView key) const;
    // The place kept with that digest; nothing when none is, or it does not read as one.
    std::optional<LeftPlace> place(QByteArrayView key) const;
    // Keeps digest for key as the first line, with the place kept before when the digest is the same.
    // Empty when done, else a message naming the file and the system's reason (the old file is then
    // left whole).
    QString remember(QByteArrayView key, const QString &digest) const;
    // Keeps digest and the place the book was left at for key as the first line.
    QString rememberPlace(QByteArrayView key, const QString &digest, const LeftPlace &place) const;

private:
    QString m_path;
};
