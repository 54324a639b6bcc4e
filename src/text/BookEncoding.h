#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// The encodings a reader can choose for a book, in menu order. Auto is the recognition by mark
// and UTF-8 test; every other choice decodes the whole file in that encoding.
enum class BookEncoding { Auto, Gbk, Gb18030, Big5, Utf8, Utf16Le, Utf16Be };

// Encoding codes beyond those of the recognition (0 to 3), given for a chosen GB18030 or Big5.
constexpr int EncodingGb18030 = 4;
constexpr int EncodingBig5 = 5;

namespace BookEncodings {

// Every choice, in menu order.
QList<BookEncoding> all();

// The menu caption: 自动检测, GBK, GB18030, Big5, UTF-8, UTF-16 LE, UTF-16 BE.
QString caption(BookEncoding encoding);

// The ASCII name of the companion and of the kept choices: auto, gbk, gb18030, big5, utf-8,
// utf-16le, utf-16be.
QByteArray name(BookEncoding encoding);
// The choice of an ASCII name, letter case ignored; nothing for an unknown name.
std::optional<BookEncoding> fromName(QByteArrayView name);
// All names, separated by spaces, for messages.
QString nameList();

// The caption of the encoding pane: for Auto the recognised code's (" ANSI编码 ", " UNICODE编码 ",
// " Unicode Big Endian编码 ", " UTF8编码 ", and " Big5编码 " for a book recognised as Big5), for a
// chosen encoding its own name (" Big5编码 ").
QString paneCaption(BookEncoding chosen, int code);

} // namespace BookEncodings
