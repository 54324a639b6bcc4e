#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <initializer_list>

// Replaces a kept file as one step, so that a full disk, a read-only folder or a kill leaves
// either the old file or the new one whole, never a mix or a short file.
namespace AtomicFile {

// Writes bytes to a temporary file in the same folder (unbuffered, every write checked),
// flushes it to the disk, then renames it over path; the temporary file goes on any failure, and
// those an earlier write of the same file left when it was killed go before it.
// The new file keeps the old one's permissions. A link of the user's own is followed and its
// target replaced; another user's link is replaced itself (NativePath::ownLinkTarget).
// False with the system's reason (such as "No space left on device") in error.
bool write(const QString &path, QByteArrayView bytes, QString *error = nullptr);
// The same with the bytes given in parts, written one after another (no copy of them joined).
bool write(const QString &path, std::initializer_list<QByteArrayView> parts, QString *error = nullptr);

// Test seam: runs with the path once the new bytes are on the disk in the temporary file, before
// it takes the old file's place (a test kills the process there). Empty to remove.
void setBeforeReplaceHook(std::function<void(const QString &path)> hook);

} // namespace AtomicFile
