#include "speech/SentenceSplitter.h"

#include "platform/Cp936Codec.h"

#include <QByteArray>
#include <QStringView>

namespace {

// The characters that decide a cut, in the bytes the book's text holds them in.
struct Marks
{
    QList<QByteArray> stops;
    QList<QByteArray> closers;
    QList<QByteArray> commas;
    QList<QByteArray> spaces;
};

QList<QByteArray> encoded(QStringView characters)
{
    QList<QByteArray> out;
    for (const QChar c : characters)
        out.append(Cp936::fromUnicode(QStringView(&c, 1)));
    return out;
}

const Marks &marks()
{
    static const Marks m{
        encoded(u"。！？；…．!?;"),
        encoded(u"”’」』）》】〕\"')]"),
        encoded(u"，,、"),
        encoded(u" \t\r　"),
    };
    return m;
}

bool isOne(const QList<QByteArray> &set, QByteArrayView character)
{
    for (const QByteArray &m : set) {
        if (character == m)
            return true;
    }
    return false;
}

bool isAsciiWordByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class Cutter
{
public:
    explicit Cutter(QByteArrayView line) : m_line(line) {}

    QByteArrayView at(qsizetype pos) const
    {
        return m_line.sliced(pos, SentenceSplitter::characterBytes(m_line, pos));
    }

    // A full stop: the marks above, but an ASCII '.' only where no word goes on after it (3.14, a.b).
    bool isStop(qsizetype pos) const
    {
        const QByteArrayView c = at(pos);
        if (c == ".")
            return pos + 1 >= m_line.size() || !isAsciiWordByte(m_line[pos + 1]);
        return isOne(marks().stops, c);
    }

    // Adds [from, to) without the spaces at its ends, cut where it runs too long.
    void add(qsizetype from, qsizetype to, QList<SentenceSplitter::Span> &out) const
    {
        qsizetype end = from;
        for (qsizetype p = from; p < to; p += at(p).size()) {
            if (!isOne(marks().spaces, at(p)))
                end = p + at(p).size();
        }
        while (from < end) {
            while (from < end && isOne(marks().spaces, at(from)))
                from += at(from).size();
            if (from >= end)
                return;
            // The piece up to the limit: after its last comma, else at the limit itself.
            qsizetype p = from;
            qsizetype cut = -1;
            int characters = 0;
            while (p < end && characters < SentenceSplitter::kMaxCharacters) {
                const qsizetype next = p + at(p).size();
                if (isOne(marks().commas, at(p)))
                    cut = next;
                p = next;
                ++characters;
            }
            if (p >= end) {
                out.append({int(from), int(end)});
                return;
            }
            if (cut < 0)
                cut = p;
            out.append({int(from), int(cut)});
            from = cut;
        }
    }

private:
    QByteArrayView m_line;
};

} // namespace

namespace SentenceSplitter {

int characterBytes(QByteArrayView line, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(line[pos]);
    const qsizetype left = line.size() - pos;
    if (!Cp936::isLeadByte(lead) || left < 2)
        return 1;
    const auto second = static_cast<unsigned char>(line[pos + 1]);
    if (second >= 0x30 && second <= 0x39)
        return left >= 4 ? 4 : int(left);
    return 2;
}

QList<Span> split(QByteArrayView line)
{
    QList<Span> out;
    const Cutter cutter(line);
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < line.size()) {
        if (!cutter.isStop(pos)) {
            pos += cutter.at(pos).size();
            continue;
        }
        // A run of stops (……, ？！, ...) and the closing marks after it end the sentence together.
        while (pos < line.size() && cutter.isStop(pos))
            pos += cutter.at(pos).size();
        while (pos < line.size() && isOne(marks().closers, cutter.at(pos)))
            pos += cutter.at(pos).size();
        cutter.add(start, pos, out);
        start = pos;
    }
    cutter.add(start, line.size(), out);
    return out;
}

} // namespace SentenceSplitter
