#include "platform/WholeFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace WholeFile {

ReadResult read(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    result.status = ReadStatus::Unreadable;
    if (info.isDir()) {
        result.error = QStringLiteral("is a folder");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.status = ReadStatus::Read;
    result.bytes = std::move(bytes);
    return result;
}

void setBeforeReplaceHook(std::function<void(const QString &path)> hook)
{
    AtomicFile::setBeforeReplaceHook(std::move(hook));
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return AtomicFile::write(path, bytes, error);
}

} // namespace WholeFile
