#include "PrefilterCheck.h"

#include "navigation/ChapterDetector.h"
#include "platform/Cp936Codec.h"
#include "text/TextDecoder.h"

#include <iterator>

namespace PrefilterCheck {

namespace {

// A piece of a rule, and what a line that the rule matches may hold for it (a letter then in
// either case).
struct RulePiece
{
    const char16_t *rule;
    const char16_t *echo;
};

const RulePiece kRulePieces[] = {
    {u"a", u"a"},       {u"A", u"A"},        {u"b", u"b"},         {u"K", u"K"},        {u"k", u"k"},
    {u"s", u"s"},       {u"S", u"S"},        {u"x", u"x"},         {u"0", u"0"},        {u"9", u"9"},
    {u"ａ", u"ａ"},     {u"Ａ", u"Ａ"},      {u"ｂ", u"ｂ"},       {u"Ｂ", u"Ｂ"},      {u"ｚ", u"ｚ"},
    {u"α", u"α"},       {u"Α", u"Α"},        {u"σ", u"σ"},         {u"Σ", u"Σ"},        {u"ω", u"ω"},
    {u"Ω", u"Ω"},       {u"г", u"г"},        {u"Г", u"Г"},         {u"л", u"л"},        {u"Л", u"Л"},
    {u"ё", u"ё"},       {u"Ё", u"Ё"},        {u"第", u"第"},       {u"章", u"章"},      {u"一", u"一"},
    {u"。", u"。"},     {u" ", u" "},        {u"　", u"　"},       {u"!", u"!"},        {u"~", u"~"},
    {u"-", u"-"},       {u"]", u"]"},        {u"(", u""},          {u")", u""},         {u"(?:", u""},
    {u"(?i)", u""},     {u"(?i:", u""},      {u"(?-i)", u""},      {u"(?i)", u""},      {u"|", nullptr},
    {u"[", u""},        {u"[", u""},         {u"[^", u"."},        {u"^", u""},         {u"$", u""},
    {u".", u"."},       {u"?", u""},         {u"*", u""},          {u"+", u""},         {u"{0,2}", u""},
    {u"{,2}", u"{,2}"}, {u"{1,2}", u""},     {u"{ 0}", u""},       {u"\\", u""},        {u"\\d", u"7"},
    {u"\\-", u"-"},     {u"\\]", u"]"},      {u"\\~", u"~"},       {u"\\.", u"."},      {u"\\(", u"("},
    {u"\\|", u"|"},     {u"(?=", u""},       {u"(?!", u""},        {u"\\Q", u""},       {u"\\E", u""},
    {u"a-z", u"q"},     {u"ａ-ｚ", u"ｍ"},   {u"Α-Ω", u"Λ"},       {u"а-я", u"п"},      {u"!-\\~", u"k"},
    {u"\\x41", u"A"},   {u"[a-]", u"a"},     {u"[!-\\~]", u"k"},   {u"[ａ-ｚ]", u"ｍ"}, {u"[α-ω]", u"λ"},
    {u"[а-я]", u"п"},   {u"(?i:ｂ)", u"ｂ"}, {u"x(?i)|", nullptr},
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
        return QByteArray(150, ' '); // indentation beyond any heading's length
    case 1:
        return Cp936::fromUnicode(QString(80, QChar(0x3000)));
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

// A line a rule may match: what its pieces show, each letter in a case the input picks; at an
// alternative, the input picks the one before or starts again with the one after.
QByteArray echoLine(const std::vector<unsigned> &pieces, Bytes &in)
{
    QString line;
    for (unsigned piece : pieces) {
        const unsigned b = in.next();
        const char16_t *echo = kRulePieces[piece].echo;
        if (!echo) {
            if (b & 1)
                break;
            line.clear();
            continue;
        }
        const QString text = QString::fromUtf16(echo);
        line += b & 2 ? text.toUpper() : b & 4 ? text.toLower() : text;
    }
    return Cp936::fromUnicode(line);
}

} // namespace

Case read(const uint8_t *data, size_t size)
{
    Bytes in(data, size);
    Case c;
    std::vector<std::vector<unsigned>> rules(1 + in.next() % 3);
    for (std::vector<unsigned> &pieces : rules) {
        // A piece a byte; one of four ends the rule.
        for (unsigned b = in.next(); (b & 0xC0) != 0xC0 && in.more(); b = in.next())
            pieces.push_back(b % std::size(kRulePieces));
        QString rule;
        for (unsigned piece : pieces)
            rule += QString::fromUtf16(kRulePieces[piece].rule);
        c.rules.append(rule);
    }
    constexpr unsigned kLineCodes = std::size(kLinePieces) + 6;
    while (in.more()) {
        const unsigned kind = in.next();
        QByteArray line;
        if (kind < 16)
            line = linePiece(std::size(kLinePieces) + (kind >> 3 & 1)); // indented past a heading's length
        if (kind & 1) {
            line += echoLine(rules[(kind >> 1) % rules.size()], in);
        } else {
            // A piece a byte; one of sixteen ends the line.
            for (unsigned b = in.next(); (b & 0x0F) != 0 && in.more(); b = in.next())
                line += linePiece(b % kLineCodes);
        }
        c.lines.push_back(line);
    }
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
