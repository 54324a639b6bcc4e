#pragma once

#include "text/BookEncoding.h"
#include "text/TextDecoder.h"

#include <QByteArray>
#include <QString>

// Decoding in an encoding the reader chose. Auto is the recognition of DecodeText/LoadTextFile;
// any other choice decodes the whole file in that encoding into the same lines of book text
// (GB18030 bytes), skipping a byte-order mark of that encoding.
// Gives the encoding code: 0 GBK, 1 UTF-16 LE, 2 UTF-16 BE, 3 UTF-8, 4 GB18030, 5 Big5,
// -1 when the file cannot be read or converted and EncodingTooLarge when it does not fit in memory
// (out is then empty). Never throws.
int decodeTextAs(BookEncoding encoding, QByteArray bytes, DecodedText &out);
int loadTextFileAs(const QString &path, BookEncoding encoding, DecodedText &out, DisplayLines *displayLines = nullptr);
