#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class DecodedText;

// Converted books kept as files (in AppPaths::convertedCopiesFolder()), so the text of a book read
// in another encoding than code page 936 lives in the system's file cache, mapped, instead of the
// reader's own memory, and a book opened again is not converted again. A copy is named by the
// book file's FileKey and the encoding it was read in, holds the converted text, its line starts
// and the digest of the file it was made from (a file changed under the same key is found out by
// its digest), and is used only whole; the copies together stay under a size, the least recently used
// going first. Any failure (a read-only or full folder) leaves the text where it was.
class ConvertedCopies final
{
public:
    static constexpr qint64 DefaultLimit = qint64(4) << 30;

    explicit ConvertedCopies(QString folder, qint64 limit = DefaultLimit);

    // The text kept for the file with fileKey read as encoding, the encoding code it was decoded
    // with and the digest of the file it was made from; false when there is no whole copy.
    bool find(QByteArrayView fileKey, QByteArrayView encoding, DecodedText &out, int &code, QString &digest) const;
    // Writes text, decoded from the file of digest, as the copy for fileKey and encoding and points
    // text at the mapped copy, its own memory let go with it; false (text unchanged) when the copy
    // cannot be written or mapped.
    bool keep(QByteArrayView fileKey, QByteArrayView encoding, int code, const QString &digest,
              DecodedText &text) const;
    // The copy's file for fileKey and encoding.
    QString copyFile(QByteArrayView fileKey, QByteArrayView encoding) const;

private:
    // Removes the least recently used copies until the rest fit in the limit; kept stays.
    void trim(const QString &kept) const;

    QString m_folder;
    qint64 m_limit;
};
