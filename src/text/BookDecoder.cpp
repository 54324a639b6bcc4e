#include "text/BookDecoder.h"

#include "platform/BookBytes.h"
#include "platform/BookTextCodec.h"
#include "platform/CharsetToBookText.h"
#include "platform/WholeFile.h"

#include <QFileInfo>
#include <new>

namespace {

bool startsWith(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArrayView(mark));
}

// The text converted into a buffer of its own (a character may take more bytes than its source),
// the source let go before the lines are split.
template <typename Convert>
int convertApart(QByteArray bytes, qsizetype sourceBytes, Convert &&convert, int code, DecodedText &out)
{
    QByteArray text(2 * sourceBytes, Qt::Uninitialized);
    const qsizetype n = convert(bytes.constData(), text.data());
    if (n < 0)
        return EncodingUnreadable;
    bytes = QByteArray();
    text.resize(n);
    text.squeeze();
    out = splitTextLines(std::move(text));
    return code;
}

int fromUtf8(QByteArray bytes, DecodedText &out)
{
    const qsizetype from = startsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype len = bytes.size() - from;
    return convertApart(
        std::move(bytes), len,
        [from, len](const char *src, char *dst) { return BookText::utf8ToText(src + from, len, dst); }, EncodingUtf8,
        out);
}

int fromUtf16(QByteArray bytes, bool bigEndian, DecodedText &out)
{
    const qsizetype from = startsWith(bytes, bigEndian ? "\xFE\xFF" : "\xFF\xFE") ? 2 : 0;
    // A last odd byte is dropped, as after a mark; U+0000 becomes NUL, which ends the text.
    const qsizetype units = (bytes.size() - from) / 2;
    return convertApart(
        std::move(bytes), 2 * units,
        [from, units, bigEndian](const char *src, char *dst) {
            return BookText::utf16ToText(src + from, units, bigEndian, dst);
        },
        bigEndian ? EncodingUtf16Be : EncodingUtf16Le, out);
}

int fromCharset(const char *charset, int code, QByteArray bytes, DecodedText &out)
{
    std::optional<QByteArray> text = CharsetToBookText::convert(charset, bytes);
    if (!text)
        return EncodingUnreadable;
    bytes = QByteArray(); // the book is held once
    out = splitTextLines(std::move(*text));
    return code;
}

} // namespace

int decodeTextAs(BookEncoding encoding, QByteArray bytes, DecodedText &out)
{
    out.clear();
    try {
        switch (encoding) {
        case BookEncoding::Auto:
            return decodeText(std::move(bytes), out);
        case BookEncoding::Gbk:
            // The text as the recognition keeps code page 936: the bytes themselves.
            out = splitTextLines(std::move(bytes));
            return EncodingAnsi;
        case BookEncoding::Gb18030:
            return fromCharset("gb18030", EncodingGb18030, std::move(bytes), out);
        case BookEncoding::Big5:
            return fromCharset("Big5", EncodingBig5, std::move(bytes), out);
        case BookEncoding::Utf8:
            return fromUtf8(std::move(bytes), out);
        case BookEncoding::Utf16Le:
            return fromUtf16(std::move(bytes), false, out);
        case BookEncoding::Utf16Be:
            return fromUtf16(std::move(bytes), true, out);
        }
    } catch (const std::bad_alloc &) {
        // The converted book does not fit: the reader is told so, not that the file is unreadable.
        out.clear();
        return EncodingTooLarge;
    }
    return EncodingUnreadable;
}

int loadTextFileAs(const QString &path, BookEncoding encoding, DecodedText &out, DisplayLines *displayLines)
{
    if (encoding == BookEncoding::Auto)
        return loadTextFile(path, out, displayLines);
    out.clear();
    std::shared_ptr<const BookBytes> file;
    switch (BookBytes::open(path, file)) {
    case BookBytes::Status::Ok:
        return decodeTextAs(encoding, QByteArray(file->data(), file->size()), out);
    case BookBytes::Status::TooLarge:
        return EncodingTooLarge;
    case BookBytes::Status::Unreadable:
        break;
    }
    return EncodingUnreadable;
}
