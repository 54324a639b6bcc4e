#include "platform/CharsetBytes.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace CharsetBytes {

QByteArray encode(const char *charset, QStringView text)
{
    UErrorCode err = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter *)> conv(ucnv_open(charset, &err), ucnv_close);
    if (U_FAILURE(err))
        return {};
    // A character the charset lacks is an error, not a substitute that would pass for it.
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err))
        return {};
    const int capacity = int(text.size()) * 4 + 4;
    QByteArray out(capacity, Qt::Uninitialized);
    const int n = ucnv_fromUChars(conv.get(), out.data(), capacity, reinterpret_cast<const UChar *>(text.utf16()),
                                  int(text.size()), &err);
    if (U_FAILURE(err))
        return {};
    out.resize(n);
    return out;
}

} // namespace CharsetBytes
