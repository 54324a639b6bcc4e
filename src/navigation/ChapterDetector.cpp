#include "navigation/ChapterDetector.h"

#include "platform/Cp936Codec.h"
#include "text/TextDecoder.h"

#include <QStringView>

namespace {

// The characters a pattern can start a match with, worked out for the plain forms rules take:
// literals, classes of literals and ranges, groups of alternatives, (?i: ...). Anything else
// (an optional first item, \d, a dot, a look-around) gives no answer.
class RuleStarts
{
public:
    explicit RuleStarts(QStringView pattern) : m_p(pattern) {}

    std::optional<std::vector<char16_t>> firstChars()
    {
        bool icase = false;
        if (m_p.startsWith(u"(?i)")) {
            icase = true;
            m_pos = 4;
        }
        std::vector<char16_t> chars;
        if (!alternatives(icase, chars) || m_pos != m_p.size())
            return std::nullopt;
        return chars;
    }

private:
    bool atEnd() const
    {
        return m_pos >= m_p.size();
    }
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_p.size() ? m_p[m_pos + ahead] : QChar();
    }

    // Alternatives up to an unmatched ")" or the end: the union of their first characters.
    bool alternatives(bool icase, std::vector<char16_t> &chars)
    {
        for (;;) {
            if (!sequence(icase, chars))
                return false;
            if (atEnd() || peek() == u')')
                return true;
            ++m_pos; // "|"
        }
    }

    bool sequence(bool icase, std::vector<char16_t> &chars)
    {
        while (peek() == u'^')
            ++m_pos;
        if (atEnd() || peek() == u'|' || peek() == u')')
            return false; // an empty alternative matches before any character
        if (!firstAtom(icase, chars) || optionalQuantifier())
            return false;
        return skipRest();
    }

    bool firstAtom(bool icase, std::vector<char16_t> &chars)
    {
        const QChar c = peek();
        if (c == u'[')
            return charClass(icase, chars);
        if (c == u'(') {
            ++m_pos;
            bool inner = icase;
            if (peek() == u'?') {
                if (peek(1) == u':') {
                    m_pos += 2;
                } else if (peek(1) == u'i' && peek(2) == u':') {
                    m_pos += 3;
                    inner = true;
                } else {
                    return false;
                }
            }
            if (!alternatives(inner, chars) || peek() != u')')
                return false;
            ++m_pos;
            return true;
        }
        if (c == u'\\') {
            const QChar e = peek(1);
            if (e.isNull() || e.isLetterOrNumber())
                return false;
            m_pos += 2;
            add(e, icase, chars);
            return true;
        }
        if (QStringView(u".$*+?{}|").contains(c))
            return false;
        ++m_pos;
        add(c, icase, chars);
        return true;
    }

    bool charClass(bool icase, std::vector<char16_t> &chars)
    {
        ++m_pos; // "["
        if (peek() == u'^')
            return false;
        bool first = true;
        while (!atEnd() && (first || peek() != u']')) {
            first = false;
            QChar from = peek();
            if (from == u'\\') {
                if (peek(1).isNull() || peek(1).isLetterOrNumber())
                    return false;
                from = peek(1);
                ++m_pos;
            } else if (from == u'[') {
                return false; // [:alpha:] and the like
            }
            ++m_pos;
            if (peek() == u'-' && !peek(1).isNull() && peek(1) != u']' && peek(1) != u'\\') {
                const char16_t to = peek(1).unicode();
                m_pos += 2;
                if (to < from.unicode() || to - from.unicode() > 512)
                    return false;
                for (char16_t u = from.unicode(); u <= to; ++u)
                    add(QChar(u), icase, chars);
            } else {
                add(from, icase, chars);
            }
        }
        if (atEnd())
            return false;
        ++m_pos; // "]"
        return true;
    }

    bool optionalQuantifier() const
    {
        const QChar q = peek();
        return q == u'?' || q == u'*' || (q == u'{' && peek(1) == u'0');
    }

    // Moves over the rest of one alternative: to the "|" or ")" that ends it, or the end.
    bool skipRest()
    {
        int depth = 0;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'\\') {
                m_pos += 2;
                continue;
            }
            if (c == u'[') {
                ++m_pos;
                if (peek() == u'^')
                    ++m_pos;
                if (peek() == u']')
                    ++m_pos;
                while (!atEnd() && peek() != u']')
                    m_pos += peek() == u'\\' ? 2 : 1;
                ++m_pos;
                continue;
            }
            if (depth == 0 && (c == u'|' || c == u')'))
                return true;
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            ++m_pos;
        }
        return depth == 0;
    }

    static void add(QChar c, bool icase, std::vector<char16_t> &chars)
    {
        chars.push_back(c.unicode());
        if (icase && c.unicode() < 0x80) {
            chars.push_back(c.toUpper().unicode());
            chars.push_back(c.toLower().unicode());
        }
    }

    QStringView m_p;
    qsizetype m_pos = 0;
};

inline bool isAsciiSpace(unsigned char b)
{
    return b <= 0x20;
}

// Trims bytes up to 32 and ideographic spaces (A1 A1) from both ends. An A1 A1 pair at the end is
// only trimmed when A1 starts a character there, which an even run of lead-range bytes before it shows.
QByteArrayView trimSpaces(QByteArrayView line)
{
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    qsizetype b = 0;
    qsizetype e = line.size();
    for (;;) {
        if (b < e && isAsciiSpace(p[b]))
            ++b;
        else if (e - b >= 2 && p[b] == 0xA1 && p[b + 1] == 0xA1)
            b += 2;
        else
            break;
    }
    for (;;) {
        if (e > b && isAsciiSpace(p[e - 1])) {
            --e;
        } else if (e - b >= 2 && p[e - 1] == 0xA1 && p[e - 2] == 0xA1) {
            qsizetype run = 0;
            for (qsizetype i = e - 3; i >= b && Cp936::isLeadByte(p[i]); --i)
                ++run;
            if (run % 2 != 0)
                break;
            e -= 2;
        } else {
            break;
        }
    }
    return line.sliced(b, e - b);
}

// Characters of a code page 936 text, or -1 once there are more than limit.
int charCountUpTo(QByteArrayView bytes, int limit)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    int chars = 0;
    for (qsizetype i = 0; i < bytes.size(); ++chars) {
        if (chars == limit)
            return -1;
        i += (Cp936::isLeadByte(p[i]) && i + 1 < bytes.size()) ? 2 : 1;
    }
    return chars;
}

int codeOf(QByteArrayView trimmed)
{
    const auto *p = reinterpret_cast<const unsigned char *>(trimmed.data());
    if (Cp936::isLeadByte(p[0]) && trimmed.size() >= 2)
        return (p[0] << 8) | p[1];
    return p[0];
}

} // namespace

ChapterDetector::ChapterDetector(const QStringList &rules)
{
    std::vector<char16_t> starts;
    bool everyRuleKnown = true;
    for (const QString &rule : rules) {
        QRegularExpression re(QRegularExpression::anchoredPattern(rule));
        if (!re.isValid()) {
            m_invalid.append(rule + QStringLiteral(": ") + re.errorString());
            continue;
        }
        re.optimize();
        m_rules.append(re);
        const std::optional<std::vector<char16_t>> first = RuleStarts(rule).firstChars();
        if (first)
            starts.insert(starts.end(), first->begin(), first->end());
        else
            everyRuleKnown = false;
    }
    if (!everyRuleKnown)
        return;
    m_firstCodes.assign(0x10000, false);
    for (char16_t u : starts) {
        const QChar c(u);
        const QByteArray bytes = Cp936::fromUnicode(QStringView(&c, 1));
        // A character the code page cannot hold never stands in a book's text.
        if (bytes.isEmpty() || (bytes == "?" && u != u'?'))
            continue;
        m_firstCodes[size_t(codeOf(bytes))] = true;
    }
}

bool ChapterDetector::mayStartHeading(QByteArrayView trimmed) const
{
    if (trimmed.isEmpty() || m_rules.isEmpty())
        return false;
    if (!m_firstCodes.empty() && !m_firstCodes[size_t(codeOf(trimmed))])
        return false;
    return charCountUpTo(trimmed, kMaxChars) >= 0;
}

std::optional<QString> ChapterDetector::headingTitle(QByteArrayView line) const
{
    const QByteArrayView trimmed = trimSpaces(line);
    if (!mayStartHeading(trimmed))
        return std::nullopt;
    const QString text = Cp936::toUnicode(trimmed);
    for (const QRegularExpression &re : m_rules) {
        if (re.match(text).hasMatch())
            return text;
    }
    return std::nullopt;
}

std::vector<Chapter> ChapterDetector::detect(const DecodedText &text, const std::atomic<bool> *cancel) const
{
    std::vector<Chapter> chapters;
    if (m_rules.isEmpty())
        return chapters;
    // Most lines are ruled out by their length alone, before any byte is read.
    constexpr qsizetype kMaxBytes = 2 * kMaxChars + 64;
    const int lines = text.lineCount();
    for (int k = 0; k < lines; ++k) {
        if ((k & 0xFFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            break;
        if (text.lineLength(k) > kMaxBytes)
            continue;
        if (std::optional<QString> title = headingTitle(text.line(k)))
            chapters.push_back({k, std::move(*title)});
    }
    return chapters;
}
