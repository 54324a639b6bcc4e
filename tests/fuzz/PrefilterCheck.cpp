#include "PrefilterCheck.h"

#include "navigation/ChapterDetector.h"
#include "platform/Cp936Codec.h"
#include "text/TextDecoder.h"

#include <iterator>

namespace PrefilterCheck {

namespace {

const char16_t *const kRulePieces[] = {
    u"a",    u"A",     u"b",    u"K",   u"k",   u"s",     u"S",   u"x",    u"0",     u"9",     u"ａ",
    u"Ａ",   u"ｂ",    u"Ｂ",   u"ｚ",  u"α",   u"Α",     u"σ",   u"Σ",    u"ω",     u"Ω",     u"г",
    u"Г",    u"л",     u"Л",    u"ё",   u"Ё",   u"第",    u"章",  u"一",   u"。",    u" ",     u"　",
    u"!",    u"~",     u"-",    u"]",   u"(",   u")",     u"(?:", u"(?i)", u"(?i:",  u"(?-i)", u"(?i)",
    u"|",    u"[",     u"[",    u"[^",  u"^",   u"$",     u".",   u"?",    u"*",     u"+",     u"{0,2}",
    u"{,2}", u"{1,2}", u"{ 0}", u"\\",  u"\\d", u"\\-",   u"\\]", u"\\~",  u"\\.",   u"\\(",   u"\\|",
    u"(?=",  u"(?!",   u"\\Q",  u"\\E", u"a-z", u"ａ-ｚ", u"Α-Ω", u"а-я",  u"!-\\~", u"\\x41", u"[a-]",
};

const char16_t *const kLinePieces[] = {
    u"a", u"A",  u"b",  u"K", u"k", u"s", u"S", u"x", u"0", u"9", u"ａ", u"Ａ", u"ｂ", u"Ｂ", u"ｚ", u"Ｚ", u"α",
    u"Α", u"σ",  u"Σ",  u"ω", u"Ω", u"г", u"Г", u"л", u"Л", u"ё", u"Ё",  u"я",  u"Я",  u"第", u"章", u"一", u"。",
    u" ", u"　", u"\t", u"!", u"~", u"-", u"]", u"[", u"(", u")", u"|",  u".",  u"?",  u"”",  u"€",
};

// Reads the input a byte at a time; zeros once it runs out.
class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool more() const
    {
        return m_pos < m_size;
    }
    unsigned next()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

QByteArray linePiece(unsigned code)
{
    constexpr unsigned kPieces = std::size(kLinePieces);
    if (code < kPieces)
        return Cp936::fromUnicode(QString::fromUtf16(kLinePieces[code]));
    switch (code - kPieces) {
    case 0:
        return QByteArray(50, ' '); // indentation beyond any heading's length
    case 1:
        return Cp936::fromUnicode(QString(30, QChar(0x3000)));
    case 2:
        return QByteArray(45, 'x');
    case 3:
        return QByteArray("\x81\x41"); // a trail byte with the value of a letter
    case 4:
        return QByteArray("\xA1"); // half of an ideographic space
    default:
        return QByteArray("\x80");
    }
}

} // namespace

Case read(const uint8_t *data, size_t size)
{
    Bytes in(data, size);
    Case c;
    const unsigned rules = 1 + in.next() % 3;
    for (unsigned r = 0; r < rules && in.more(); ++r) {
        QString rule;
        // A piece a byte; one of eight ends the rule.
        for (unsigned b = in.next(); (b & 0xE0) != 0xE0 && in.more(); b = in.next())
            rule += QString::fromUtf16(kRulePieces[b % std::size(kRulePieces)]);
        c.rules.append(rule);
    }
    constexpr unsigned kLineCodes = std::size(kLinePieces) + 6;
    QByteArray line;
    while (in.more()) {
        // A piece a byte; one of sixteen ends the line.
        const unsigned b = in.next();
        if ((b & 0x0F) == 0) {
            c.lines.push_back(line);
            line.clear();
        } else {
            line += linePiece(b % kLineCodes);
        }
    }
    c.lines.push_back(line);
    return c;
}

QString disagreement(const Case &c)
{
    QByteArray book;
    for (const QByteArray &line : c.lines)
        book += line + "\r\n";
    DecodedText text;
    decodeText(book, text);
    const std::vector<Chapter> sifted = ChapterDetector(c.rules).detect(text);
    const std::vector<Chapter> all = ChapterDetector(c.rules, ChapterDetector::Sifting::None).detect(text);
    if (sifted == all)
        return {};
    QString why = QStringLiteral("rules:\n") + c.rules.join(u'\n') + QStringLiteral("\nheadings without sifting:\n");
    for (const Chapter &h : all)
        why += QString::number(h.sourceLine) + u' ' + h.title + u'\n';
    why += QStringLiteral("with sifting:\n");
    for (const Chapter &h : sifted)
        why += QString::number(h.sourceLine) + u' ' + h.title + u'\n';
    return why;
}

} // namespace PrefilterCheck
