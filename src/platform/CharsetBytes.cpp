/*
 * Encodes UTF-16 through ICU in two ways: one opens its own converter and returns a whole text's
 * bytes or nothing, the other borrows the caller's converter and hands over the bytes unit by
 * unit.
 */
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
    // A text needing more than this makes ICU report an overflow, which returns empty like other
    // failures.
    const int capacity = int(text.size()) * 4 + 4;
    QByteArray out(capacity, Qt::Uninitialized);
    const int n = ucnv_fromUChars(conv.get(), out.data(), capacity, reinterpret_cast<const UChar *>(text.utf16()),
                                  int(text.size()), &err);
    if (U_FAILURE(err))
        return {};
    out.resize(n);
    return out;
}

bool encodeEach(UConverter *conv, const std::vector<UChar> &units, int maxBytes,
                const std::function<bool(UChar unit, const char *bytes, int n)> &take)
{
    if (units.empty())
        return true;
    std::vector<char> out(units.size() * size_t(maxBytes));
    std::vector<int32_t> from(out.size());
    const UChar *src = units.data();
    char *dst = out.data();
    UErrorCode err = U_ZERO_ERROR;
    // Fills from with the index of the source unit behind each output byte.
    ucnv_fromUnicode(conv, &dst, out.data() + out.size(), &src, units.data() + units.size(), from.data(), true, &err);
    if (U_FAILURE(err) || src != units.data() + units.size())
        return false;
    const std::size_t written = std::size_t(dst - out.data());
    std::size_t i = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        std::size_t n = 0;
        // With from holding 0 0 1 1 1 1, unit 0 takes two bytes and unit 1 four.
        while (i + n < written && from[i + n] == int32_t(u))
            ++n;
        // Earlier units have already gone to take when this fails, so a false result can leave the
        // caller with partial data.
        if (n < 1 || n > std::size_t(maxBytes) || !take(units[u], out.data() + i, int(n)))
            return false;
        i += n;
    }
    return i == written;
}

} // namespace CharsetBytes
