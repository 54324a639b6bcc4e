/*
 * Keeps one table that ties each encoding choice to its ASCII name and its menu caption. Listing,
 * naming and parsing all go through that table, so a new choice needs a row there to be listed or
 * found by name. The pane caption alone also depends on the code a decode gave.
 */
#include "text/BookEncoding.h"

#include "text/TextDecoder.h"

namespace BookEncodings {

namespace {
struct Entry
{
    BookEncoding encoding;
    const char *name;
    const char16_t *caption;
};

// The row order is the menu order, and Auto stays first because entry() falls back to row 0.
constexpr Entry kEntries[] = {
    {BookEncoding::Auto, "auto", u"自动检测"},         {BookEncoding::Gbk, "gbk", u"GBK"},
    {BookEncoding::Gb18030, "gb18030", u"GB18030"},    {BookEncoding::Big5, "big5", u"Big5"},
    {BookEncoding::Utf8, "utf-8", u"UTF-8"},           {BookEncoding::Utf16Le, "utf-16le", u"UTF-16 LE"},
    {BookEncoding::Utf16Be, "utf-16be", u"UTF-16 BE"},
};

const Entry &entry(BookEncoding encoding)
{
    for (const Entry &e : kEntries) {
        if (e.encoding == encoding)
            return e;
    }
    return kEntries[0];
}
} // namespace

QList<BookEncoding> all()
{
    QList<BookEncoding> out;
    for (const Entry &e : kEntries)
        out.append(e.encoding);
    return out;
}

QString caption(BookEncoding encoding)
{
    return QString::fromUtf16(entry(encoding).caption);
}

QByteArray name(BookEncoding encoding)
{
    return QByteArray(entry(encoding).name);
}

std::optional<BookEncoding> fromName(QByteArrayView name)
{
    for (const Entry &e : kEntries) {
        // The whole name must match: "UTF-8" is found, "utf8" is not.
        if (name.compare(QByteArrayView(e.name), Qt::CaseInsensitive) == 0)
            return e.encoding;
    }
    return std::nullopt;
}

QString nameList()
{
    QStringList names;
    for (const Entry &e : kEntries)
        names.append(QLatin1StringView(e.name));
    return names.join(u' ');
}

QString paneCaption(BookEncoding chosen, int code)
{
    // A choice outranks the code: chosen GBK shows " GBK编码 ", while Auto with code 0 shows "
    // ANSI编码 ".
    if (chosen != BookEncoding::Auto)
        return u' ' + caption(chosen) + QStringLiteral("编码 ");
    switch (code) {
    case EncodingUtf16Le:
        return QStringLiteral(" UNICODE编码 ");
    case EncodingUtf16Be:
        return QStringLiteral(" Unicode Big Endian编码 ");
    case EncodingUtf8:
        return QStringLiteral(" UTF8编码 ");
    case EncodingBig5:
        // Recognised, it is named as when chosen.
        return u' ' + caption(BookEncoding::Big5) + QStringLiteral("编码 ");
    default:
        return QStringLiteral(" ANSI编码 ");
    }
}

} // namespace BookEncodings
