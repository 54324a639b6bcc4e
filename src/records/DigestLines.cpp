/*
 * Finds and replaces one book's line in a file of "identity=value" lines, working on raw bytes.
 * The lookups stop at the first matching line. put() reads the file afresh, builds the complete
 * new list of lines and writes only if that list differs from the old one.
 */
#include "records/DigestLines.h"

#include "platform/ByteText.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QList>

namespace DigestLines {

namespace {

// The identity part (before the first "=") of a line, or nothing for a line without "=".
QByteArrayView identityOf(QByteArrayView line)
{
    // Only the first "=" divides the line, so "ab=c=d" has identity "ab" and value "c=d".
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArrayView() : line.first(eq);
}

bool sameIdentity(QByteArrayView line, QByteArrayView identity)
{
    const QByteArrayView id = identityOf(line);
    // A line without "=" or with nothing before it matches no identity, so put() carries it over.
    return !id.isEmpty() && id.compare(identity, Qt::CaseInsensitive) == 0;
}

QString message(const QString &first, const QString &path, const QString &reason)
{
    return first + QStringLiteral("\r\n") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + reason;
}

} // namespace

std::optional<QByteArray> valueIn(QByteArrayView bytes, QByteArrayView identity)
{
    if (identity.isEmpty())
        return std::nullopt;
    for (const QByteArray &line : ByteText::splitLines(bytes, ByteText::NulHandling::KeepAsByte)) {
        if (sameIdentity(line, identity))
            return line.mid(line.indexOf('=') + 1);
    }
    return std::nullopt;
}

std::optional<QByteArray> value(const QString &path, QByteArrayView identity)
{
    if (identity.isEmpty())
        return std::nullopt;
    const WholeFile::ReadResult file = WholeFile::read(path);
    return file.status == WholeFile::ReadStatus::Read ? valueIn(file.bytes, identity) : std::nullopt;
}

QString put(const QString &path, QByteArrayView identity, const std::optional<QByteArray> &value, int maxLines,
            const Failure &failure)
{
    if (identity.isEmpty())
        return {};
    const WholeFile::ReadResult file = WholeFile::read(path);
    // Going on here would replace a file that exists but cannot be read with the new line alone.
    if (file.status == WholeFile::ReadStatus::Unreadable)
        return message(failure.unreadable, path, file.error);
    const QList<QByteArray> old = ByteText::splitLines(file.bytes, ByteText::NulHandling::KeepAsByte);
    QList<QByteArray> lines;
    // A value that is present but empty still gets its "identity=" line; only nullopt removes the
    // book.
    if (value)
        lines.append(identity.toByteArray() + '=' + *value);
    for (const QByteArray &line : old) {
        // Every line of this identity is dropped, so duplicates in other letter case shrink to the
        // one new line.
        if (!sameIdentity(line, identity))
            lines.append(line);
    }
    // The cut falls on the oldest lines: with a limit of 1000 and 1000 other lines, the new one
    // makes 1001 and the last is lost.
    if (lines.size() > maxLines)
        lines.resize(maxLines);
    if (lines == old)
        return {};
    QString error;
    if (!WholeFile::write(path, ByteText::joinCrLf(lines), &error))
        return message(failure.unwritable, path, error);
    return {};
}

} // namespace DigestLines
