#include "records/EncodingChoiceStore.h"

#include "platform/AppPaths.h"
#include "records/DigestNameFile.h"

namespace {

DigestNameFile choices(const QString &path)
{
    return DigestNameFile(path, QStringLiteral("无法读取编码记录文件，编码选择未保存：\r\n"),
                          QStringLiteral("无法写入编码记录文件，编码选择未保存：\r\n"));
}

BookEncoding choiceOf(const QByteArray &name)
{
    return name.isEmpty() ? BookEncoding::Auto : BookEncodings::fromName(name).value_or(BookEncoding::Auto);
}

} // namespace

EncodingChoiceStore::EncodingChoiceStore(QString filePath) : m_path(std::move(filePath)) {}

QString EncodingChoiceStore::defaultPath()
{
    return AppPaths::encodingFile();
}

BookEncoding EncodingChoiceStore::choice(QByteArrayView identity) const
{
    return choiceOf(choices(m_path).name(identity));
}

BookEncoding EncodingChoiceStore::choiceForFile(const QString &path) const
{
    return choiceOf(choices(m_path).nameForFile(path));
}

QString EncodingChoiceStore::remember(QByteArrayView identity, BookEncoding choice) const
{
    return choices(m_path).remember(identity,
                                    choice == BookEncoding::Auto ? QByteArray() : BookEncodings::name(choice));
}
