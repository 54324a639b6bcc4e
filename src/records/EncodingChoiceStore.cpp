#include "records/EncodingChoiceStore.h"

#include "platform/AppPaths.h"
#include "platform/ByteText.h"
#include "platform/WholeFile.h"
#include "text/FileDigest.h"

#include <QDir>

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

EncodingChoiceStore::EncodingChoiceStore(QString filePath) : m_path(std::move(filePath)) {}

QString EncodingChoiceStore::defaultPath()
{
    return AppPaths::encodingFile();
}

BookEncoding EncodingChoiceStore::choice(QByteArrayView identity) const
{
    if (identity.isEmpty())
        return BookEncoding::Auto;
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    return file.status == WholeFile::ReadStatus::Read ? choiceIn(file.bytes, identity) : BookEncoding::Auto;
}

BookEncoding EncodingChoiceStore::choiceForFile(const QString &path) const
{
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    if (file.status != WholeFile::ReadStatus::Read || file.bytes.trimmed().isEmpty())
        return BookEncoding::Auto;
    return choiceIn(file.bytes, fileDigest(path).toLatin1());
}

BookEncoding EncodingChoiceStore::choiceIn(const QByteArray &bytes, QByteArrayView identity)
{
    for (const QByteArray &line : ByteText::splitLines(bytes, ByteText::NulHandling::KeepAsByte)) {
        if (sameIdentity(line, identity))
            return BookEncodings::fromName(line.mid(line.indexOf('=') + 1)).value_or(BookEncoding::Auto);
    }
    return BookEncoding::Auto;
}

QString EncodingChoiceStore::remember(QByteArrayView identity, BookEncoding choice) const
{
    if (identity.isEmpty())
        return {};
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    if (file.status == WholeFile::ReadStatus::Unreadable)
        return QStringLiteral("无法读取编码记录文件，编码选择未保存：\r\n") + QDir::toNativeSeparators(m_path) +
               QStringLiteral("\r\n") + file.error;
    const QList<QByteArray> old = ByteText::splitLines(file.bytes, ByteText::NulHandling::KeepAsByte);
    QList<QByteArray> lines;
    if (choice != BookEncoding::Auto)
        lines.append(identity.toByteArray() + '=' + BookEncodings::name(choice));
    for (const QByteArray &line : old) {
        if (!sameIdentity(line, identity))
            lines.append(line);
    }
    if (lines.size() > MaxLines)
        lines.resize(MaxLines);
    if (lines == old)
        return {};
    QString error;
    if (!WholeFile::write(m_path, ByteText::joinCrLf(lines), &error))
        return QStringLiteral("无法写入编码记录文件，编码选择未保存：\r\n") + QDir::toNativeSeparators(m_path) +
               QStringLiteral("\r\n") + error;
    return {};
}
