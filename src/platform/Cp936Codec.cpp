#include "platform/Cp936Codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Cp936 {
namespace {

// ICU's stock substitute callback silently drops default-ignorable characters (U+200B, U+00AD...);
// the code page conversion we mirror writes "?" for every character it cannot hold.
void U_CALLCONV questionMarkCallback(const void *, UConverterFromUnicodeArgs *args, const UChar *, int32_t,
                                     UChar32, UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close, clone: nothing to write
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

struct ConverterDeleter {
    void operator()(UConverter *c) const { ucnv_close(c); }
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

// Windows' UTF-8 decoding writes one replacement per malformed byte, where ICU writes one per
// maximal ill-formed subsequence; keep the per-byte count, as the one-shot conversion does.
void U_CALLCONV replacementPerByteCallback(const void *, UConverterToUnicodeArgs *args, const char *, int32_t length,
                                           UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *err = U_ZERO_ERROR;
    static const UChar kReplacements[8] = {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD};
    while (length > 0 && U_SUCCESS(*err)) {
        const int32_t n = std::min<int32_t>(length, 8);
        ucnv_cbToUWriteUChars(args, kReplacements, n, 0, err);
        length -= n;
    }
}

ConverterPtr openUtf8()
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open("UTF-8", &err));
    if (U_FAILURE(err))
        return nullptr;
    ucnv_setToUCallBack(conv.get(), replacementPerByteCallback, nullptr, nullptr, nullptr, &err);
    return conv;
}

UConverter *utf8()
{
    thread_local ConverterPtr conv = openUtf8();
    ucnv_reset(conv.get());
    return conv.get();
}

// Block sizes of the streaming conversions: large enough to amortise the calls, small enough
// to stay in cache.
constexpr qsizetype kInBlock = 1 << 16;
constexpr qsizetype kOutBlock = 1 << 17;

// Appends a converted block at buf + written, which must stay behind what was consumed.
bool putBack(char *buf, qsizetype &written, qsizetype consumedEnd, const char *block, qsizetype n)
{
    if (written + n > consumedEnd)
        return false; // the code page grew beyond its source: cannot happen with "?" substitutes
    std::memmove(buf + written, block, size_t(n));
    written += n;
    return true;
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
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), reinterpret_cast<const UChar *>(text.utf16()),
                                      int32_t(text.size()), &err);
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
    // Qt's UTF-8 decoder turns malformed sequences into U+FFFD, which code page 936 writes as "?".
    return fromUnicode(QString::fromUtf8(utf8));
}

QByteArray toUtf8(QByteArrayView bytes)
{
    return toUnicode(bytes).toUtf8();
}

qsizetype utf8ToCp936InPlace(char *buf, qsizetype from, qsizetype len)
{
    UConverter *target = gbk();
    UConverter *source = utf8();
    if (!target || !source)
        return -1;
    std::vector<char> out(kOutBlock);
    std::vector<UChar> pivot(kInBlock);
    UChar *pivotSource = pivot.data();
    UChar *pivotTarget = pivot.data();
    const char *src = buf + from;
    const char *const srcEnd = src + len;
    qsizetype written = 0;
    bool reset = true;
    for (;;) {
        const char *chunkEnd = src + std::min<qsizetype>(kInBlock, srcEnd - src);
        const bool flush = chunkEnd == srcEnd;
        char *t = out.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_convertEx(target, source, &t, out.data() + out.size(), &src, chunkEnd, pivot.data(), &pivotSource,
                       &pivotTarget, pivot.data() + pivot.size(), reset, flush, &err);
        reset = false;
        if (!putBack(buf, written, src - buf, out.data(), t - out.data()))
            return -1;
        if (err == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(err))
            return -1;
        if (flush && src == srcEnd)
            return written;
    }
}

qsizetype utf16ToCp936InPlace(char *buf, qsizetype from, qsizetype units, bool bigEndian)
{
    UConverter *conv = gbk();
    if (!conv)
        return -1;
    std::vector<char> out(kOutBlock);
    std::vector<UChar> block(kInBlock);
    qsizetype written = 0;
    qsizetype done = 0; // units taken from the buffer
    while (done < units || done == 0) {
        const qsizetype n = std::min<qsizetype>(kInBlock, units - done);
        const unsigned char *p = reinterpret_cast<const unsigned char *>(buf + from + 2 * done);
        for (qsizetype i = 0; i < n; ++i, p += 2)
            block[i] = bigEndian ? UChar((p[0] << 8) | p[1]) : UChar(p[0] | (p[1] << 8));
        done += n;
        const bool flush = done == units;
        const UChar *s = block.data();
        const UChar *const sEnd = s + n;
        for (;;) {
            char *t = out.data();
            UErrorCode err = U_ZERO_ERROR;
            ucnv_fromUnicode(conv, &t, out.data() + out.size(), &s, sEnd, nullptr, flush, &err);
            if (!putBack(buf, written, from + 2 * done, out.data(), t - out.data()))
                return -1;
            if (err == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(err))
                return -1;
            break;
        }
        if (flush)
            return written;
    }
    return written;
}

qsizetype utf16Length(QByteArrayView bytes)
{
    // A lead byte with a trail byte in 0x40..0x7E or 0x80..0xFE is one character of the BMP (or one
    // substitute); any other byte but 0xFF is a single-byte character. What remains (a lone lead,
    // 0xFF) is rare and left to the converter, whose treatment of it is the definition.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype units = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++units;
            ++i;
        } else if (isLeadByte(b) && i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] != 0x7F && p[i + 1] != 0xFF) {
            ++units;
            i += 2;
        } else if (b == 0x80) {
            ++units; // the euro sign
            ++i;
        } else {
            return toUnicode(bytes).size();
        }
    }
    return units;
}

} // namespace Cp936
