#include "platform/Cp936Codec.h"

#include "platform/CharsetBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <vector>

namespace Cp936 {
namespace {

// ICU's stock substitute callback silently drops default-ignorable characters (U+200B, U+00AD...);
// the code page conversion we mirror writes "?" for every character it cannot hold.
void U_CALLCONV questionMarkCallback(const void *, UConverterFromUnicodeArgs *args, const UChar *, int32_t, UChar32,
                                     UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close, clone: nothing to write
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

struct ConverterDeleter
{
    void operator()(UConverter *c) const
    {
        ucnv_close(c);
    }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

ConverterPtr openGbk()
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open("windows-936-2000", &err));
    if (U_FAILURE(err))
        return nullptr;
    ucnv_setFromUCallBack(conv.get(), questionMarkCallback, nullptr, nullptr, nullptr, &err);
    return conv;
}

UConverter *gbk()
{
    // One converter for the process: everything runs on the user-interface thread.
    thread_local ConverterPtr conv = openGbk();
    ucnv_reset(conv.get());
    return conv.get();
}

} // namespace

QByteArray fromUnicode(QStringView text)
{
    if (text.isEmpty())
        return {};
    UConverter *conv = gbk();
    if (!conv)
        return {};
    QByteArray out;
    out.resize(text.size() * 2 + 8);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.resize(n);
    return out;
}

QString toUnicode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    UConverter *conv = gbk();
    if (!conv)
        return {};
    QString out;
    out.resize(bytes.size() + 8);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), bytes.data(),
                                    int32_t(bytes.size()), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.resize(n);
    return out;
}

QByteArray fromUtf8(QByteArrayView utf8)
{
    // ICU's UTF-8 decoder turns each malformed sequence into one U+FFFD, which code page 936
    // writes as "?".
    return fromUnicode(decodeCharset("UTF-8", utf8));
}

QString decodeCharset(const char *charset, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    UErrorCode err = U_ZERO_ERROR;
    const ConverterPtr conv(ucnv_open(charset, &err));
    if (U_FAILURE(err))
        return {};
    QString out;
    out.resize(bytes.size() + 8); // no charset gives more UTF-16 units than bytes
    const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(bytes.size()), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.resize(n);
    return out;
}

QByteArray toUtf8(QByteArrayView bytes)
{
    return toUnicode(bytes).toUtf8();
}

namespace {

// Code page 936 bytes of every BMP code point, taken from ICU once: 0xLLTT for a double-byte
// character, the byte itself for a single one ("?" for what the code page cannot hold).
// Whole books convert through BookText's tables made from it; the mapping stays ICU's.
struct BmpTable
{
    std::vector<quint16> bytes;
    bool ok = false;
};

// Packs the one or two bytes of a character as a table entry.
quint16 entryOf(const char *bytes, int n)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    return n == 1 ? quint16(lead) : quint16((lead << 8) | static_cast<unsigned char>(bytes[1]));
}

// All BMP code points but the surrogates through one call of the converter, which tells the
// character each byte came from: a call per character costs most of a short command's time.
// False when the bytes do not fall one or two to a character, as a stateless code page does.
bool fillInOneCall(UConverter *conv, std::vector<quint16> &table)
{
    std::vector<UChar> units;
    units.reserve(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            units.push_back(UChar(c));
    }
    return CharsetBytes::encodeEach(conv, units, 2, [&table](UChar unit, const char *bytes, int n) {
        table[unit] = entryOf(bytes, n);
        return true;
    });
}

const BmpTable &bmpTableOnce()
{
    static const BmpTable table = [] {
        BmpTable t;
        t.bytes.assign(0x10000, quint16('?'));
        UConverter *conv = gbk();
        if (!conv)
            return t;
        if (fillInOneCall(conv, t.bytes)) {
            t.ok = true;
            return t;
        }
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const UChar u = UChar(c);
            char out[8];
            UErrorCode err = U_ZERO_ERROR;
            const int32_t n = ucnv_fromUChars(conv, out, sizeof out, &u, 1, &err);
            if (U_FAILURE(err) || n < 1 || n > 2)
                return t; // not the code page we know: leave the table unused
            t.bytes[c] = entryOf(out, n);
        }
        t.ok = true;
        return t;
    }();
    return table;
}

} // namespace

const quint16 *bmpTable()
{
    const BmpTable &table = bmpTableOnce();
    return table.ok ? table.bytes.data() : nullptr;
}

} // namespace Cp936
