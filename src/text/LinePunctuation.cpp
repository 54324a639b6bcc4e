#include "text/LinePunctuation.h"

#include "platform/BookTextCodec.h"

#include <QString>
#include <bitset>

namespace {

// Full-width and CJK forms with the ASCII marks of the same role. The straight quotes " and ' are
// left out: they open as often as they close.
const char16_t kClosing[] = u"，。、；：？！）》」』】〕〗〙〉”’…—～·．｝］｠｣､・﹐﹑﹒﹔﹕﹖﹗﹚﹜﹞,.;:?!)]}%";
const char16_t kOpening[] = u"（《「『【〔〖〘〈“‘｛［｟｢﹙﹛﹝([{";

// A bit per character: single bytes at their value, double-byte codes at 256 + their 16-bit value.
// No mark of the tables takes a four-byte code.
class MarkSet
{
public:
    explicit MarkSet(const char16_t *marks)
    {
        const QByteArray bytes = BookText::fromUnicode(QString::fromUtf16(marks));
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        for (qsizetype i = 0; i < bytes.size();) {
            const int length = BookText::characterLength(p + i, bytes.size() - i);
            if (length <= 2)
                m_bits.set(key(p + i, length));
            i += length;
        }
    }
    bool has(const unsigned char *p, int length) const
    {
        return length <= 2 && m_bits.test(key(p, length));
    }

private:
    static size_t key(const unsigned char *p, int length)
    {
        return length == 1 ? p[0] : 256 + (size_t(p[0]) << 8 | p[1]);
    }
    std::bitset<256 + 65536> m_bits;
};

const MarkSet &closingMarks()
{
    static const MarkSet marks(kClosing);
    return marks;
}

const MarkSet &openingMarks()
{
    static const MarkSet marks(kOpening);
    return marks;
}

} // namespace

namespace LinePunctuation {

bool closes(const unsigned char *p, int length)
{
    return closingMarks().has(p, length);
}

bool opens(const unsigned char *p, int length)
{
    return openingMarks().has(p, length);
}

} // namespace LinePunctuation
