#include "platform/BookTextCodec.h"

#include "platform/CharsetBytes.h"
#include "platform/Cp936Codec.h"

#include <memory>
#include <unicode/ucnv.h>
#include <vector>

namespace BookText {
namespace {

struct ConverterDeleter
{
    void operator()(UConverter *c) const
    {
        ucnv_close(c);
    }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

UConverter *gb18030()
{
    thread_local ConverterPtr conv = [] {
        UErrorCode err = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open("gb18030", &err));
        return U_FAILURE(err) ? nullptr : std::move(c);
    }();
    if (conv)
        ucnv_reset(conv.get());
    return conv.get();
}

constexpr char16_t kEuro = 0x20AC;
constexpr char16_t kByteFF = 0xF8F5; // code page 936's reading of the single byte 0xFF

// GB18030 through ICU, then code page 936's reading of the single bytes 0x80 and 0xFF, which
// GB18030 leaves invalid.
QString decode(QByteArrayView bytes)
{
    UConverter *conv = gb18030();
    if (!conv || bytes.isEmpty())
        return {};
    QString out;
    out.resize(bytes.size() + 8); // no character gives more UTF-16 units than bytes
    std::vector<int32_t> from(size_t(out.size()));
    UChar *target = reinterpret_cast<UChar *>(out.data());
    UChar *const begin = target;
    const char *source = bytes.data();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &target, begin + out.size(), &source, bytes.data() + bytes.size(), from.data(), true, &err);
    if (U_FAILURE(err))
        return {};
    const qsizetype n = target - begin;
    out.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (out[i] != QChar(0xFFFD) || from[size_t(i)] < 0)
            continue;
        const auto b = static_cast<unsigned char>(bytes[from[size_t(i)]]);
        if (b == 0x80)
            out[i] = QChar(kEuro);
        else if (b == 0xFF)
            out[i] = QChar(kByteFF);
    }
    return out;
}

// Code page 936's bytes of every BMP code point, but Wide where it has none or where its bytes
// read back as another character; wide holds GB18030's bytes there.
struct Tables
{
    std::vector<quint16> bmp;
    std::vector<quint32> wide;
    bool ok = false;
};

quint32 packed(const char *bytes, int n)
{
    quint32 code = 0;
    for (int i = 0; i < n; ++i)
        code |= quint32(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return code;
}

// GB18030's bytes of the code points in units.
bool fillWide(const std::vector<UChar> &units, std::vector<quint32> &wide)
{
    UConverter *conv = gb18030();
    return conv && CharsetBytes::encodeEach(conv, units, 4, [&wide](UChar unit, const char *bytes, int n) {
               wide[unit] = packed(bytes, n);
               return n == 2 || n == 4;
           });
}

const Tables &tables()
{
    static const Tables t = [] {
        Tables t;
        const quint16 *cp936 = Cp936::bmpTable();
        if (!cp936)
            return t;
        t.bmp.assign(cp936, cp936 + 0x10000);
        t.wide.assign(0x10000, 0);
        // Every double-byte code read back in one call: a pair is one BMP character.
        std::vector<char32_t> pairs;
        QByteArray pairBytes;
        pairBytes.reserve(2 * 0x6000);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            const quint16 entry = t.bmp[c];
            if (entry > 0xFF && entry != Wide && (c < 0xD800 || c > 0xDFFF)) {
                pairs.push_back(c);
                pairBytes += char(entry >> 8);
                pairBytes += char(entry);
            }
        }
        const QString back = decode(pairBytes);
        if (back.size() != qsizetype(pairs.size()))
            return t;
        std::vector<UChar> wideUnits;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (back[qsizetype(i)] != QChar(pairs[i]))
                t.bmp[pairs[i]] = Wide;
        }
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            quint16 &entry = t.bmp[c];
            if (entry == '?')
                entry = Wide; // the code page lacks it
            if (entry == Wide)
                wideUnits.push_back(UChar(c));
        }
        t.ok = fillWide(wideUnits, t.wide);
        return t;
    }();
    return t;
}

inline bool cont(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Whether writing n bytes at w, for a character read up to next, would pass bytes not yet read.
inline bool overtakes(bool inPlace, const char *w, int n, const void *next)
{
    return inPlace && w + n > static_cast<const char *>(next);
}

} // namespace

const quint16 *bmpTable()
{
    const Tables &t = tables();
    return t.ok ? t.bmp.data() : nullptr;
}

quint32 wideCode(char32_t c)
{
    return tables().wide[c];
}

QByteArray fromUnicode(QStringView text)
{
    const quint16 *table = bmpTable();
    if (!table || text.isEmpty())
        return {};
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    char *w = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
                ++i;
            } else {
                *w++ = '?';
                continue;
            }
        }
        if (c < 0x80)
            *w++ = char(c);
        else
            w = put(w, codeOf(table, c));
    }
    out.resize(w - out.data());
    return out;
}

QString toUnicode(QByteArrayView bytes)
{
    return decode(bytes);
}

QByteArray fromUtf8(QByteArrayView utf8)
{
    QByteArray out(utf8.size() * 2, Qt::Uninitialized);
    const qsizetype n = utf8ToText(utf8.data(), utf8.size(), out.data());
    if (n < 0)
        return {};
    out.resize(n);
    return out;
}

QByteArray toUtf8(QByteArrayView bytes)
{
    return toUnicode(bytes).toUtf8();
}

namespace {

// Counts the characters of bytes by the byte rule, with what a four-byte character counts for;
// what the rule does not take whole (a lone lead byte, 0xFF) is left to the converter.
template <typename FourByte, typename Irregular>
qsizetype countBy(QByteArrayView bytes, FourByte &&fourByte, Irregular &&irregular)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype count = 0;
    for (qsizetype i = 0; i < n;) {
        while (n - i >= 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (allLeadBytes(w))
                count += 4;
            else if (!(w & 0x8080808080808080ULL))
                count += 8;
            else
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char b = p[i];
        if (b < 0x80 || b == 0x80) { // ASCII, the euro sign
            ++count;
            ++i;
            continue;
        }
        const int len = characterLength(p + i, n - i);
        if (len == 4) {
            count += fourByte(p + i);
        } else if (len == 2 && p[i + 1] >= 0x40 && p[i + 1] != 0x7F && p[i + 1] != 0xFF) {
            ++count;
        } else {
            return irregular();
        }
        i += len;
    }
    return count;
}

} // namespace

qsizetype utf16Length(QByteArrayView bytes)
{
    // Four-byte codes from 0x90 on lie beyond the BMP: a surrogate pair.
    return countBy(
        bytes, [](const unsigned char *p) { return p[0] >= 0x90 ? 2 : 1; },
        [bytes] { return toUnicode(bytes).size(); });
}

qsizetype characterCount(QByteArrayView bytes)
{
    return countBy(
        bytes, [](const unsigned char *) { return 1; },
        [bytes] {
            const QString text = toUnicode(bytes);
            qsizetype pairs = 0;
            for (QChar c : text)
                pairs += c.isHighSurrogate();
            return text.size() - pairs;
        });
}

bool startsCharacter(const unsigned char *t, qsizetype known, qsizetype pos, qsizetype end)
{
    // The run of lead-range bytes before pos pairs up from its start, unless a digit that may end a
    // four-byte code comes before it: then the characters are walked from known.
    qsizetype i = pos;
    while (i > known && isLeadByte(t[i - 1]))
        --i;
    if (!(i - known >= 2 && isDigitByte(t[i - 1]) && isLeadByte(t[i - 2])))
        return (pos - i) % 2 == 0;
    qsizetype at = known;
    while (at < pos)
        at += characterLength(t + at, end - at);
    return at == pos;
}

qsizetype utf8ToText(const char *src, qsizetype len, char *dst)
{
    const quint16 *const map = bmpTable();
    if (!map)
        return -1;
    const bool inPlace = dst <= src && dst + 2 * len > src;
    const auto *p = reinterpret_cast<const unsigned char *>(src);
    const auto *const end = p + len;
    char *w = dst;
    // Well-formed sequences (Unicode's table of well-formed UTF-8) map through the table.
    while (p < end) {
        const unsigned char b = *p;
        // The common case of Chinese text first: a three-byte sequence other than the excluded
        // forms (E0 80..9F overlong, ED A0..BF surrogate).
        if (end - p >= 3 && (b & 0xF0) == 0xE0 && cont(p[1]) && cont(p[2]) && b != 0xE0 && b != 0xED) {
            const quint16 entry = map[((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)];
            if (Q_LIKELY(entry != Wide)) {
                w = putCharacter(w, entry);
            } else {
                const quint32 code = wideCode(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                if (overtakes(inPlace, w, codeLength(code), p + 3))
                    return InPlaceOvertaken;
                w = put(w, {code, codeLength(code)});
            }
            p += 3;
            continue;
        }
        if (b < 0x80) {
            *w++ = char(b);
            ++p;
            continue;
        }
        // One "?" per maximal subpart, as ICU gives.
        const Utf8Sequence::Step step = Utf8Sequence::next(p, end - p);
        const Code code = codeOfUtf8Step(map, p, step);
        if (overtakes(inPlace, w, code.length, p + step.length))
            return InPlaceOvertaken;
        w = put(w, code);
        p += step.length;
    }
    return w - dst;
}

qsizetype utf16ToText(const char *src, qsizetype units, bool bigEndian, char *dst)
{
    const quint16 *const map = bmpTable();
    if (!map)
        return -1;
    const bool inPlace = dst <= src && dst + 4 * units > src;
    const auto *p = reinterpret_cast<const unsigned char *>(src);
    char *w = dst;
    auto unit = [&](qsizetype i) {
        const unsigned char *q = p + 2 * i;
        return bigEndian ? quint16((q[0] << 8) | q[1]) : quint16(q[0] | (q[1] << 8));
    };
    for (qsizetype i = 0; i < units; ++i) {
        const quint16 u = unit(i);
        if (u < 0xD800 || u > 0xDFFF) {
            const quint16 entry = map[u];
            if (Q_LIKELY(entry != Wide)) {
                w = putCharacter(w, entry);
                continue;
            }
            const quint32 code = wideCode(u);
            if (overtakes(inPlace, w, codeLength(code), p + 2 * i + 2))
                return InPlaceOvertaken;
            w = put(w, {code, codeLength(code)});
            continue;
        }
        // A surrogate pair is one character of four bytes; a lone surrogate is one "?".
        if (u <= 0xDBFF && i + 1 < units) {
            const quint16 next = unit(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                w = put(w, {supplementaryCode(QChar::surrogateToUcs4(u, next)), 4});
                ++i;
                continue;
            }
        }
        *w++ = '?';
    }
    return w - dst;
}

} // namespace BookText
