#pragma once

#include <QByteArrayView>
#include <QString>

// The book's identity: MD5 of the whole file as 32 upper-case hexadecimal digits,
// or the empty string when the file cannot be read to its end.
QString fileDigest(const QString &path);

// The same identity of a file's bytes already in memory.
QString bytesDigest(QByteArrayView bytes);
