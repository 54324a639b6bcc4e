#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Data/Identity.dat: the identity digest last made of a book's file, found by its FileKey (what the
// system says of the file) without reading it, so a book opened
// before finds its records at once. One "key=digest" line per file, newest first, at most
// DigestNameFile::MaxLines lines. A hint, never the truth: the digest is made all the same, and
// a file changed without a new modification time is found out then.
class IdentityCache final
{
public:
    explicit IdentityCache(QString filePath);

    // The digest kept for key: 32 hexadecimal digits, or empty when there is none (or the line is
    // damaged, or the file cannot be read).
    QString digest(QByteArrayView key) const;
    // Keeps digest for key as the first line. Empty when done, else a message naming the file and
    // the system's reason (the old file is then left whole).
    QString remember(QByteArrayView key, const QString &digest) const;

private:
    QString m_path;
};
