/*
 * Looks up and replaces one name per book in a file of "identity=name" lines, with an empty name
 * standing for no entry. Lookups by identity and by book path meet in nameIn(). remember()
 * rebuilds the list of lines from a fresh read and leaves the file alone when the list comes out
 * the same.
 */
#include "records/DigestNameFile.h"

#include "platform/ByteText.h"
#include "platform/WholeFile.h"
#include "text/FileDigest.h"

#include <QDir>
#include <QList>

namespace {

// The identity part (before the first "=") of a line, or nothing for a line without "=".
QByteArrayView identityOf(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArrayView() : line.first(eq);
}

bool sameIdentity(QByteArrayView line, QByteArrayView identity)
{
    const QByteArrayView id = identityOf(line);
    return !id.isEmpty() && id.compare(identity, Qt::CaseInsensitive) == 0;
}

} // namespace

DigestNameFile::DigestNameFile(QString filePath, QString unreadable, QString unwritable)
    : m_path(std::move(filePath)), m_unreadable(std::move(unreadable)), m_unwritable(std::move(unwritable))
{
}

QByteArray DigestNameFile::name(QByteArrayView identity) const
{
    if (identity.isEmpty())
        return {};
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    return file.status == WholeFile::ReadStatus::Read ? nameIn(file.bytes, identity) : QByteArray();
}

QByteArray DigestNameFile::nameForFile(const QString &path) const
{
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    if (file.status != WholeFile::ReadStatus::Read || file.bytes.trimmed().isEmpty())
        return {};
    // An empty digest would find nothing, since sameIdentity() refuses lines with an empty
    // identity part.
    return nameIn(file.bytes, fileDigest(path).toLatin1());
}

// The result is empty both for a missing line and for "identity=" with nothing after it, so
// callers cannot tell the two apart.
QByteArray DigestNameFile::nameIn(const QByteArray &bytes, QByteArrayView identity)
{
    for (const QByteArray &line : ByteText::splitLines(bytes, ByteText::NulHandling::KeepAsByte)) {
        if (sameIdentity(line, identity))
            return line.mid(line.indexOf('=') + 1);
    }
    return {};
}

QString DigestNameFile::remember(QByteArrayView identity, QByteArrayView name) const
{
    if (identity.isEmpty())
        return {};
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    // Stopping here keeps the other books' lines: an unreadable file gives no lines to carry over
    // into the new one.
    if (file.status == WholeFile::ReadStatus::Unreadable)
        return m_unreadable + QDir::toNativeSeparators(m_path) + QStringLiteral("\r\n") + file.error;
    const QList<QByteArray> old = ByteText::splitLines(file.bytes, ByteText::NulHandling::KeepAsByte);
    QList<QByteArray> lines;
    // With an empty name nothing is added and the loop below drops the old line, which is the
    // whole removal. If the book had no line, the lists stay equal and nothing is written.
    if (!name.isEmpty())
        lines.append(identity.toByteArray() + '=' + name.toByteArray());
    for (const QByteArray &line : old) {
        if (!sameIdentity(line, identity))
            lines.append(line);
    }
    if (lines.size() > MaxLines)
        lines.resize(MaxLines);
    // Order counts in this comparison: keeping the same name for a book on the third line still
    // moves it to the top and writes the file.
    if (lines == old)
        return {};
    QString error;
    if (!WholeFile::write(m_path, ByteText::joinCrLf(lines), &error))
        return m_unwritable + QDir::toNativeSeparators(m_path) + QStringLiteral("\r\n") + error;
    return {};
}
