#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Small kept files (Mark.dat, the histories) are read and written whole.
namespace WholeFile {

enum class ReadStatus { Missing, Read, Unreadable };

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
    QString error; // why an existing file could not be read
};

// A path that names nothing (also through a regular file, ENOTDIR) is Missing, and so is a link
// that is not the user's own (NativePath::ownLinkTarget): what it points to is not his kept file.
// A folder, a FIFO, a device or a file that fails to open or read is Unreadable; nothing blocks.
ReadResult read(const QString &path);

// Replaces the file as AtomicFile::write does: the old or the new file whole, whatever happens.
// Gives false with the system's reason in error.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Test seam: runs with the path once the new bytes are in the temporary file, before it takes
// the old file's place (a test kills the process there). Empty to remove.
void setBeforeReplaceHook(std::function<void(const QString &path)> hook);

} // namespace WholeFile
