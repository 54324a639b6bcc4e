#include "records/BookmarkStore.h"

#include "platform/ByteText.h"
#include "platform/WholeFile.h"

#include <QDir>

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Identities are hexadecimal digests: only ASCII letters fold, so that code page 936 bytes
// of foreign lines never compare equal by accident.
bool sameIdentity(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// Index of the first line whose name part matches; lines without "=" never match.
qsizetype findEntry(const QList<QByteArray> &lines, QByteArrayView identity)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf('=');
        if (eq >= 0 && sameIdentity(QByteArrayView(lines[i]).first(eq), identity))
            return i;
    }
    return -1;
}

} // namespace

BookmarkStore::BookmarkStore(QString markFilePath) : m_path(std::move(markFilePath)) {}

bool BookmarkStore::loadMarkFile(QList<QByteArray> &lines, QString *error) const
{
    lines.clear();
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    if (file.status == WholeFile::ReadStatus::Unreadable) {
        if (error)
            *error = file.error;
        return false;
    }
    // Foreign lines are kept byte for byte, NUL bytes included.
    lines = ByteText::splitLines(file.bytes, ByteText::NulHandling::KeepAsByte);
    return true;
}

QByteArray BookmarkStore::readRecord(QByteArrayView identity) const
{
    QList<QByteArray> lines;
    if (identity.isEmpty() || !loadMarkFile(lines))
        return {};
    const qsizetype i = findEntry(lines, identity);
    if (i < 0)
        return {};
    return lines[i].mid(lines[i].indexOf('=') + 1);
}

BookmarkStore::SaveResult BookmarkStore::save(QByteArrayView identity, const QByteArray &record,
                                              const QByteArray &loadedMark) const
{
    SaveResult result;
    if (identity.isEmpty() || record == loadedMark)
        return result;

    QList<QByteArray> lines;
    QString error;
    if (!loadMarkFile(lines, &error)) {
        result.outcome = SaveOutcome::UnreadableFile;
        result.message = QStringLiteral("无法读取书签文件，书签未保存：\r\n") + QDir::toNativeSeparators(m_path) +
                         QStringLiteral("\r\n") + error;
        return result;
    }

    const QByteArray entry = identity.toByteArray() + '=' + record;
    const qsizetype found = findEntry(lines, identity);
    if (found < 0) {
        if (record.isEmpty())
            return result;
        lines.prepend(entry);
    } else if (record.isEmpty()) {
        lines.removeAt(found);
    } else {
        // Only a changed record rewrites the line; an identity spelt in other letter case alone does not.
        if (lines[found].mid(lines[found].indexOf('=') + 1) == record)
            return result;
        lines[found] = entry;
    }
    if (lines.size() > MaxLines)
        lines.resize(MaxLines);

    if (!WholeFile::write(m_path, ByteText::joinCrLf(lines), &error)) {
        result.outcome = SaveOutcome::WriteFailed;
        result.message = QStringLiteral("无法写入书签文件，书签未保存：\r\n") + QDir::toNativeSeparators(m_path) +
                         QStringLiteral("\r\n") + error;
        return result;
    }
    result.outcome = SaveOutcome::Written;
    return result;
}
