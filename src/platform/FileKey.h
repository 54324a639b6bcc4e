#pragma once

#include <QByteArray>
#include <QString>

// What the system says of a regular file without reading it (device, inode, size and modification
// time), as one ASCII key ("device-inode-size-nanoseconds", in hexadecimal): a file with the same
// key is taken for the same bytes until its digest says otherwise.
namespace FileKey {

// The key of the regular file at path (links followed); empty for anything else or when the
// system cannot tell.
QByteArray of(const QString &path);

} // namespace FileKey
