#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The form the per-book records share beside Mark.dat: one "identity=value" line per book (the
// identity digest in any letter case), newest first, CR LF after every line, at most a number of
// lines. Lines the reader does not understand are kept as they are.
namespace DigestLines {

// The value of the book's line in the file at path; nothing when there is none or the file cannot be read.
std::optional<QByteArray> value(const QString &path, QByteArrayView identity);
// The value of the book's line among bytes.
std::optional<QByteArray> valueIn(QByteArrayView bytes, QByteArrayView identity);

// What a failed write says: the first line of the message for a file that cannot be read, and for
// one that cannot be written.
struct Failure
{
    QString unreadable;
    QString unwritable;
};

// Puts the book's line first with value (nothing removes it), keeping at most maxLines lines, and
// replaces the file at path in one step when that changes it. Empty when done, else the failure's
// first line, the file and the system's reason; the old file is then left whole.
QString put(const QString &path, QByteArrayView identity, const std::optional<QByteArray> &value, int maxLines,
            const Failure &failure);

} // namespace DigestLines
