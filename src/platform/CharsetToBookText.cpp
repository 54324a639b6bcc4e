#include "platform/CharsetToBookText.h"

#include "platform/BookTextCodec.h"

#include <QStringView>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

namespace CharsetToBookText {

std::optional<QByteArray> convert(const char *charset, QByteArrayView bytes)
{
    UErrorCode err = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter *)> conv(ucnv_open(charset, &err), ucnv_close);
    if (U_FAILURE(err))
        return std::nullopt;
    QByteArray out;
    out.reserve(bytes.size()); // about as many bytes as these charsets take
    // A block of UTF-16 at a time, so a book never exists as UTF-16 whole.
    constexpr int kBlock = 1 << 16;
    auto units = std::make_unique<UChar[]>(kBlock);
    const char *source = bytes.data();
    const char *const end = source + bytes.size();
    int carried = 0;
    for (;;) {
        UChar *target = units.get() + carried;
        err = U_ZERO_ERROR;
        ucnv_toUnicode(conv.get(), &target, units.get() + kBlock, &source, end, nullptr, true, &err);
        const bool more = err == U_BUFFER_OVERFLOW_ERROR;
        if (U_FAILURE(err) && !more)
            return std::nullopt;
        qsizetype n = target - units.get();
        // A pair cut by the end of the block waits for its second half: apart, each half would
        // become a "?" of its own.
        carried = more && n > 0 && U16_IS_LEAD(units[n - 1]) ? 1 : 0;
        n -= carried;
        if (n > 0) {
            const QByteArray part = BookText::fromUnicode(QStringView(units.get(), n));
            if (part.isEmpty())
                return std::nullopt;
            out += part;
        }
        if (carried)
            units[0] = units[n];
        if (!more)
            break;
    }
    return out;
}

} // namespace CharsetToBookText
