/*
 * Keeps a book's chosen encoding by name, with Auto stored as the absence of a line. Reading ends
 * in Auto whenever no usable choice is found, so callers get no error from it. Writing goes
 * through DigestLines::put, which reports failures as text.
 */
#include "records/EncodingChoiceStore.h"

#include "platform/AppPaths.h"
#include "platform/WholeFile.h"
#include "records/DigestLines.h"
#include "text/FileDigest.h"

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
    // A missing, unreadable or blank file settles the answer before the book has to be digested.
    if (file.status != WholeFile::ReadStatus::Read || file.bytes.trimmed().isEmpty())
        return BookEncoding::Auto;
    return choiceIn(file.bytes, fileDigest(path).toLatin1());
}

BookEncoding EncodingChoiceStore::choiceIn(const QByteArray &bytes, QByteArrayView identity)
{
    const std::optional<QByteArray> name = DigestLines::valueIn(bytes, identity);
    // Auto covers two cases here: no line for the book, and a name that fromName does not know.
    return name ? BookEncodings::fromName(*name).value_or(BookEncoding::Auto) : BookEncoding::Auto;
}

QString EncodingChoiceStore::remember(QByteArrayView identity, BookEncoding choice) const
{
    // nullopt makes put() remove the book's line, so going back to Auto leaves no entry behind.
    const std::optional<QByteArray> value =
        choice == BookEncoding::Auto ? std::nullopt : std::optional<QByteArray>(BookEncodings::name(choice));
    // These texts carry no line break of their own, because DigestLines adds one before the path.
    return DigestLines::put(m_path, identity, value, MaxLines,
                            {QStringLiteral("无法读取编码记录文件，编码选择未保存："),
                             QStringLiteral("无法写入编码记录文件，编码选择未保存：")});
}
