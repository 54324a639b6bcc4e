#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QFile;
class QUrl;

// Paths as text for the program and as the system's bytes for the system. Qt reads every file
// name as UTF-8 and turns other bytes into U+FFFD, so a book named in GBK (unpacked from a
// Chinese Windows archive) could be listed but never opened; these functions keep such names.
//
// A name that is UTF-8 reads as UTF-8. Another name reads as code page 936 when that is exact
// and its UTF-8 spelling names no other file beside it, so it shows readably, goes into the
// histories as code page 936 and finds its file again from there. Any other byte that is not
// UTF-8 is kept as the character U+DC80..U+DCFF of its value, which encode() turns back into it.
namespace NativePath {

// The text of a path the system gave as bytes.
QString decode(QByteArrayView native);
// The text of one name read from the folder whose bytes are given (with or without a trailing "/").
QString decodeName(QByteArrayView nativeFolder, QByteArrayView name);

// The bytes that name the path's file: the inverse of decode(). A component written in text
// that is not there in UTF-8 is looked for in code page 936, as a history entry is written.
QByteArray encode(const QString &path);

// True when the path holds bytes kept as U+DC80..U+DCFF (it cannot be written as code page 936).
bool hasRawBytes(const QString &path);

// The file system's view of a path; false and -1 when it names nothing.
bool isFile(const QString &path);
bool isDir(const QString &path);
qint64 fileSize(const QString &path);

// Opens a regular file for unbuffered reading (a FIFO or a device never opens: it could block
// or never end). False when it cannot be opened.
bool openForReading(QFile &file, const QString &path);

// The system path a kept file's reads and writes reach: the path itself, or where its links lead
// when every link on the way and the file at the end belong to the user running the program, as
// a user's own link to his dotfiles does. Another user's link (planted in a shared folder to point
// at this user's files) is not followed, nor is a link to nothing: the path itself is given, and
// a read then finds no file there while a write replaces the link.
QByteArray ownLinkTarget(const QByteArray &native);

// The path of a local file address, its percent-encoded bytes kept ("file:///%B5%DA.txt").
QString fromLocalUrl(const QUrl &url);

// The working folder, read as decode() reads paths.
QString currentFolder();

// The command-line arguments after the program name, as given; relative paths are not resolved.
QStringList arguments(int argc, char *const argv[]);

} // namespace NativePath
