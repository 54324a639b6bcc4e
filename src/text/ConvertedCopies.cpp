/*
 * Stores a converted text as one file and later maps it back in place of a new conversion. Each
 * file holds the text, zero padding, the line table and a fixed-size trailer, so reading starts
 * from the end: the trailer gives the lengths that locate the rest. Both directions share the size
 * formula, which is how a cut or foreign file is told from a whole one. Storing ends by mapping
 * the new file, moving the text onto it and trimming the folder by modification time, which each
 * successful lookup tries to renew.
 */
#include "text/ConvertedCopies.h"

#include "platform/AtomicFile.h"
#include "platform/BookBytes.h"
#include "platform/NativePath.h"
#include "text/TextDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// What ends a copy, after its text (padded to 8 bytes) and its line table.
struct Trailer
{
    char magic[8];
    char digest[32];
    qint64 code;
    qint64 textLength;
    qint64 lineCount;
};
constexpr char kMagic[8] = {'P', 'L', 'C', 'O', 'P', 'Y', '0', '2'};

qint64 padded(qint64 n)
{
    // Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
    return (n + 7) & ~qint64(7);
}

qint64 copySize(const Trailer &t)
{
    // The table has one entry more than there are lines, for the end of the text. With 8-byte
    // entries, 13 bytes of text in 2 lines take 16 + 3 * 8 + 64 = 104 bytes.
    return padded(t.textLength) + (t.lineCount + 1) * qint64(sizeof(qsizetype)) + qint64(sizeof(Trailer));
}

} // namespace

// An empty folder stays empty instead of becoming "/", and that is what turns both find and keep
// off.
ConvertedCopies::ConvertedCopies(QString folder, qint64 limit)
    : m_folder(folder.isEmpty() ? QString() : QDir::cleanPath(folder) + u'/'), m_limit(limit)
{
}

QString ConvertedCopies::copyFile(QByteArrayView fileKey, QByteArrayView encoding) const
{
    return m_folder + QString::fromLatin1(fileKey) + u'-' + QString::fromLatin1(encoding) + QStringLiteral(".copy");
}

bool ConvertedCopies::find(QByteArrayView fileKey, QByteArrayView encoding, DecodedText &out, int &code,
                           QString &digest) const
{
    if (m_folder.isEmpty() || fileKey.isEmpty())
        return false;
    const QString path = copyFile(fileKey, encoding);
    std::shared_ptr<BookBytes> copy;
    if (BookBytes::map(path, copy) != BookBytes::Status::Ok || copy->size() < qsizetype(sizeof(Trailer)))
        return false;
    Trailer t;
    std::memcpy(&t, copy->data() + copy->size() - sizeof t, sizeof t);
    // The line count is bounded before copySize multiplies it, so a damaged count can't overflow
    // that product or ask for a huge table below.
    if (std::memcmp(t.magic, kMagic, sizeof kMagic) != 0 || t.code < EncodingAnsi || t.code > EncodingUtf8 ||
        t.textLength <= 0 || t.lineCount <= 0 || t.lineCount > copy->size() || copySize(t) != copy->size())
        return false;
    std::vector<qsizetype> bounds(size_t(t.lineCount + 1));
    std::memcpy(bounds.data(), copy->data() + padded(t.textLength), bounds.size() * sizeof(qsizetype));
    // A damaged table would point outside the text: the copy is not used.
    qsizetype previous = 0;
    for (const qsizetype bound : bounds) {
        const qsizetype start = DecodedText::boundStart(bound);
        if (bound < 0 || start < previous || start > t.textLength)
            return false;
        previous = start;
    }
    // The lines must cover the text from its first byte to its last.
    if (bounds.front() != 0 || previous != t.textLength)
        return false;
    // Cuts the table and trailer off the view, leaving the text alone. The outputs are set only
    // from here on, so a false return leaves them as they were.
    copy->truncate(t.textLength);
    out = DecodedText(std::move(copy), std::move(bounds));
    code = int(t.code);
    digest = QString::fromLatin1(t.digest, sizeof t.digest);
    // Used now: the copies least recently used go first.
    ::utimensat(AT_FDCWD, NativePath::encode(path).constData(), nullptr, 0);
    return true;
}

bool ConvertedCopies::keep(QByteArrayView fileKey, QByteArrayView encoding, int code, const QString &digest,
                           DecodedText &text) const
{
    // The digest must be exactly 32 characters because it fills its trailer field with no
    // terminator.
    const std::vector<qsizetype> *bounds = text.bounds();
    const qint64 length = text.textLength();
    if (m_folder.isEmpty() || fileKey.isEmpty() || !bounds || length <= 0 || length > text.bytes().size() ||
        code < EncodingAnsi || digest.size() != 32)
        return false;
    // What the user reads is theirs alone.
    if (!QDir().mkpath(m_folder) ||
        !QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    Trailer t;
    std::memcpy(t.magic, kMagic, sizeof kMagic);
    std::memcpy(t.digest, digest.toLatin1().constData(), sizeof t.digest);
    t.code = code;
    t.textLength = length;
    t.lineCount = qint64(bounds->size()) - 1;
    if (copySize(t) > m_limit)
        return false;
    const char zeros[8] = {};
    const QString path = copyFile(fileKey, encoding);
    if (!AtomicFile::write(path, {text.bytes().first(length), QByteArrayView(zeros, padded(length) - length),
                                  QByteArrayView(reinterpret_cast<const char *>(bounds->data()),
                                                 qsizetype(bounds->size() * sizeof(qsizetype))),
                                  QByteArrayView(reinterpret_cast<const char *>(&t), sizeof t)}))
        return false;
    // The text moves only once the written file is mapped at its full size; until then a failure
    // leaves it on its old memory.
    std::shared_ptr<BookBytes> copy;
    if (BookBytes::map(path, copy) != BookBytes::Status::Ok || copy->size() != copySize(t))
        return false;
    copy->truncate(length);
    text.moveText(std::move(copy));
    trim(path);
    return true;
}

void ConvertedCopies::trim(const QString &kept) const
{
    // Time order puts the newest first, so reversing it brings the oldest to the front.
    const QFileInfoList copies =
        QDir(m_folder).entryInfoList({QStringLiteral("*.copy")}, QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &copy : copies)
        total += copy.size();
    for (const QFileInfo &copy : copies) {
        if (total <= m_limit)
            break;
        // The kept copy still counts towards the total, so others make room for it.
        if (copy.absoluteFilePath() == QFileInfo(kept).absoluteFilePath())
            continue;
        // A file that can't be removed stays in the total, and the next oldest goes instead.
        if (QFile::remove(copy.absoluteFilePath()))
            total -= copy.size();
    }
}
