#include "platform/Cp936Codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>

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

} // namespace Cp936
