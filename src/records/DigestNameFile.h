#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A kept file of one "identity=name" line per book (the identity digest and an ASCII name), newest
// first, at most MaxLines lines: Data/Encoding.dat and Data/Script.dat. The file is read whole for
// every lookup and write; nothing is cached.
class DigestNameFile final
{
public:
    static constexpr int MaxLines = 1000;

    // unreadable and unwritable head the messages of a failed remember (the file and the
    // system's reason follow them).
    DigestNameFile(QString filePath, QString unreadable, QString unwritable);

    QString filePath() const
    {
        return m_path;
    }

    // The name kept for the identity (letter case ignored); empty when there is none or the file
    // cannot be read.
    QByteArray name(QByteArrayView identity) const;
    // The name kept for the book at path. Its digest is made only when the file holds some line.
    QByteArray nameForFile(const QString &path) const;

    // Keeps name for the identity as the first line (an empty name removes the book's line) and
    // writes the file through a temporary file and a rename. Gives an empty text when done, or a
    // message for the user naming the file and the reason; the old file is then left whole.
    QString remember(QByteArrayView identity, QByteArrayView name) const;

private:
    static QByteArray nameIn(const QByteArray &bytes, QByteArrayView identity);

    QString m_path;
    QString m_unreadable;
    QString m_unwritable;
};
