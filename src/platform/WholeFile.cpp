/*
 * Reads a kept file whole through a checked regular file, telling a missing one from one that
 * cannot be read, and leaves writing to AtomicFile.
 */
#include "platform/WholeFile.h"

#include "platform/AtomicFile.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <QFile>

namespace WholeFile {

ReadResult read(const QString &path)
{
    ReadResult result;
    RegularFile regular(NativePath::ownLinkTarget(NativePath::encode(path)), RegularFile::Links::Refuse);
    if (regular.isMissing())
        return result;
    // From here on something exists at the path, so each early return reports Unreadable with a
    // reason.
    result.status = ReadStatus::Unreadable;
    if (!regular.isOpen()) {
        result.error = regular.errorString();
        return result;
    }
    QFile file;
    if (!regular.moveInto(file)) {
        result.error = file.errorString();
        return result;
    }
    // Held apart until the error check, so a read that fails midway hands no partial bytes to the
    // caller.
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
