#pragma once

#include "records/DigestNameFile.h"
#include "text/BookEncoding.h"

#include <QByteArrayView>
#include <QString>

// Data/Encoding.dat: the encoding the reader chose for a book, one "identity=name" line per book
// (the identity digest and an ASCII name such as big5), newest first, at most MaxLines lines.
// A book read with the recognition (自动检测) has no line. The file is read whole for every
// lookup and write; nothing is cached (DigestNameFile). BookRecords keeps it with the other
// per-book records.
class EncodingChoiceStore final
{
public:
    static constexpr int MaxLines = DigestNameFile::MaxLines;

    explicit EncodingChoiceStore(QString filePath);
    // Data/Encoding.dat in AppPath.
    static QString defaultPath();

    QString filePath() const
    {
        return m_path;
    }

    // The choice kept for the identity (letter case ignored); Auto when there is none, when the
    // name is unknown or the file cannot be read.
    BookEncoding choice(QByteArrayView identity) const;
    // The choice kept for the book at path. Its digest is made only when some choice is kept.
    BookEncoding choiceForFile(const QString &path) const;

    // Keeps the choice for the identity as the first line (Auto removes the book's line) and
    // writes the file through a temporary file and a rename. Gives an empty text when done, or
    // a message for the user naming the file and the reason; the old file is then left whole.
    QString remember(QByteArrayView identity, BookEncoding choice) const;

private:
    QString m_path;
};
