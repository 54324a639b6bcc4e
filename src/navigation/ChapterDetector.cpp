#include "navigation/ChapterDetector.h"

#include "platform/BookTextCodec.h"
#include "text/TextDecoder.h"

#include <QStringView>
#include <algorithm>
#include <numeric>

namespace {

// The characters a rule's match can start with: those that stand for themselves, and those that
// stand for every case of themselves.
struct StartChars
{
    std::vector<char16_t> exact;
    std::vector<char16_t> anyCase;
};

// The characters a pattern can start a match with, worked out for the plain forms rules take:
// literals, classes of literals and ranges, groups of alternatives, (?i: ...). Anything else
// (an optional first item, \d, a dot, a look-around, an option set inside the pattern) gives no answer.
class RuleStarts
{
public:
    explicit RuleStarts(QStringView pattern) : m_p(pattern) {}

    std::optional<StartChars> firstChars()
    {
        bool icase = false;
        if (m_p.startsWith(u"(?i)")) {
            icase = true;
            m_pos = 4;
        }
        if (!alternatives(icase) || m_pos != m_p.size())
            return std::nullopt;
        return std::move(m_chars);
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
    // A character that stands for itself after a backslash: PCRE takes any ASCII one that is no
    // letter or digit so; the rest (\d, \x41, \Q, a backslash before a non-ASCII letter) is not read here.
    static bool plainEscape(QChar e)
    {
        return !e.isNull() && e.unicode() < 0x80 && !e.isLetterOrNumber();
    }

    // Alternatives up to an unmatched ")" or the end: the union of their first characters.
    bool alternatives(bool icase)
    {
        for (;;) {
            if (!sequence(icase))
                return false;
            if (atEnd() || peek() == u')')
                return true;
            ++m_pos; // "|"
        }
    }

    bool sequence(bool icase)
    {
        while (peek() == u'^')
            ++m_pos;
        if (atEnd() || peek() == u'|' || peek() == u')')
            return false; // an empty alternative matches before any character
        if (!firstAtom(icase) || optionalQuantifier())
            return false;
        return skipRest();
    }

    bool firstAtom(bool icase)
    {
        const QChar c = peek();
        if (c == u'[')
            return charClass(icase);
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
            if (!alternatives(inner) || peek() != u')')
                return false;
            ++m_pos;
            return true;
        }
        if (c == u'\\') {
            const QChar e = peek(1);
            if (!plainEscape(e))
                return false;
            m_pos += 2;
            add(e, icase);
            return true;
        }
        if (QStringView(u".$*+?{}|").contains(c))
            return false;
        ++m_pos;
        add(c, icase);
        return true;
    }

    // One member of a class: a character or a plain escape; false for anything else.
    bool classMember(QChar &c)
    {
        c = peek();
        if (c == u'\\') {
            if (!plainEscape(peek(1)))
                return false;
            c = peek(1);
            m_pos += 2;
            return true;
        }
        if (c == u'[' || c.isSurrogate())
            return false; // [:alpha:] and the like; a character beyond the BMP, which a range would misread
        ++m_pos;
        return true;
    }

    bool charClass(bool icase)
    {
        ++m_pos; // "["
        if (peek() == u'^')
            return false;
        bool first = true;
        while (!atEnd() && (first || peek() != u']')) {
            first = false;
            QChar from;
            if (!classMember(from))
                return false;
            if (peek() == u'-' && !peek(1).isNull() && peek(1) != u']') {
                ++m_pos;
                QChar to;
                if (!classMember(to) || to.unicode() < from.unicode() || to.unicode() - from.unicode() > 512)
                    return false;
                for (char16_t u = from.unicode(); u <= to.unicode(); ++u)
                    add(QChar(u), icase);
            } else {
                add(from, icase);
            }
        }
        if (atEnd())
            return false;
        ++m_pos; // "]"
        return true;
    }

    // "?", "*" or a count that may be zero: "{0", "{,", "{ 0" and the like.
    bool optionalQuantifier() const
    {
        const QChar q = peek();
        if (q == u'?' || q == u'*')
            return true;
        if (q != u'{')
            return false;
        qsizetype i = 1;
        while (peek(i) == u' ' || peek(i) == u'\t')
            ++i;
        while (peek(i) == u'0')
            ++i;
        return !(peek(i).unicode() >= u'1' && peek(i).unicode() <= u'9');
    }

    // An option set for the rest of its group, "(?i)" or "(?-i)": it reaches into the alternatives after it.
    bool optionSetting() const
    {
        if (peek() != u'(' || peek(1) != u'?')
            return false;
        qsizetype i = 2;
        while (peek(i).isLetter() || peek(i) == u'-' || peek(i) == u'^')
            ++i;
        return i > 2 && peek(i) == u')';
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
            if (optionSetting())
                return false;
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

    void add(QChar c, bool icase)
    {
        (icase ? m_chars.anyCase : m_chars.exact).push_back(c.unicode());
    }

    QStringView m_p;
    qsizetype m_pos = 0;
    StartChars m_chars;
};

// For every BMP character, one member of the characters it matches regardless of case. Built
// from every mapping Unicode gives (lower, upper, title case and case folding) and closed over
// them, so it holds at least what the regular expression engine takes as the same letter:
// ｃ and Ｃ, σ and Σ, K and the Kelvin sign.
const std::vector<char16_t> &caseClasses()
{
    static const std::vector<char16_t> roots = [] {
        std::vector<char16_t> parent(0x10000);
        std::iota(parent.begin(), parent.end(), char16_t(0));
        auto find = [&](char16_t u) {
            while (parent[u] != u) {
                parent[u] = parent[parent[u]];
                u = parent[u];
            }
            return u;
        };
        auto join = [&](char16_t a, char32_t b) {
            if (b > 0xFFFF)
                return;
            const char16_t ra = find(a), rb = find(char16_t(b));
            if (ra != rb)
                parent[std::max(ra, rb)] = std::min(ra, rb);
        };
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            join(char16_t(u), QChar::toLower(u));
            join(char16_t(u), QChar::toUpper(u));
            join(char16_t(u), QChar::toTitleCase(u));
            join(char16_t(u), QChar::toCaseFolded(u));
        }
        for (char32_t u = 0; u < 0x10000; ++u)
            parent[u] = find(char16_t(u));
        return parent;
    }();
    return roots;
}

// The first UTF-16 unit of each code page 936 code (a byte, or lead << 8 | trail) as a line
// starting with it decodes: what the rules see first.
const std::vector<char16_t> &firstUnits()
{
    static const std::vector<char16_t> units = [] {
        std::vector<char16_t> table(0x10000, 0);
        for (int code = 0; code < 0x10000; ++code) {
            const char bytes[2] = {char(code < 0x100 ? code : code >> 8), char(code)};
            if (code >= 0x100 && !BookText::isLeadByte(static_cast<unsigned char>(bytes[0])))
                continue; // never a code: a pair starts with a lead byte
            const QString text = BookText::toUnicode(QByteArrayView(bytes, code < 0x100 ? 1 : 2));
            if (!text.isEmpty())
                table[size_t(code)] = text.front().unicode();
        }
        return table;
    }();
    return units;
}

inline bool isAsciiSpace(unsigned char b)
{
    return b <= 0x20;
}

// Trims bytes up to 32 and ideographic spaces (A1 A1) from both ends. An A1 A1 pair at the end is
// only trimmed when A1 starts a character there.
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
            if (!BookText::startsCharacter(p, b, e - 2, e))
                break;
            e -= 2;
        } else {
            break;
        }
    }
    return line.sliced(b, e - b);
}

// False when trimming cannot shorten the line: neither end holds a space byte or half of an
// ideographic space.
bool mayBeTrimmed(QByteArrayView line)
{
    const auto first = static_cast<unsigned char>(line.front());
    const auto last = static_cast<unsigned char>(line.back());
    return isAsciiSpace(first) || first == 0xA1 || isAsciiSpace(last) || last == 0xA1;
}

// Characters of a text, or -1 once there are more than limit.
int charCountUpTo(QByteArrayView bytes, int limit)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    int chars = 0;
    for (qsizetype i = 0; i < bytes.size(); ++chars) {
        if (chars == limit)
            return -1;
        i += BookText::characterLength(p + i, bytes.size() - i);
    }
    return chars;
}

int codeOf(QByteArrayView trimmed)
{
    const auto *p = reinterpret_cast<const unsigned char *>(trimmed.data());
    if (BookText::isLeadByte(p[0]) && trimmed.size() >= 2)
        return (p[0] << 8) | p[1];
    return p[0];
}

// The code page 936 codes (a byte, or lead << 8 | trail) whose lines start with one of starts, read
// through what each code decodes to, so a character the code page holds under two codes, or one it
// cannot hold, is sifted as the rules will see it.
std::vector<bool> codesStartingWith(const StartChars &starts)
{
    std::vector<bool> startsWith(0x10000, false);
    for (char16_t u : starts.exact)
        startsWith[u] = true;
    if (!starts.anyCase.empty()) {
        const std::vector<char16_t> &roots = caseClasses();
        std::vector<bool> marked(0x10000, false);
        for (char16_t u : starts.anyCase)
            marked[roots[u]] = true;
        for (size_t u = 0; u < 0x10000; ++u) {
            if (marked[roots[u]])
                startsWith[u] = true;
        }
    }
    const std::vector<char16_t> &units = firstUnits();
    std::vector<bool> codes(0x10000, false);
    for (size_t code = 0; code < 0x10000; ++code)
        codes[code] = startsWith[units[code]];
    return codes;
}

} // namespace

ChapterDetector::ChapterDetector(const QStringList &rules, Sifting sifting) : m_sift(sifting == Sifting::ByBytes)
{
    bool everyRuleKnown = true;
    for (const QString &rule : rules) {
        QRegularExpression re(QRegularExpression::anchoredPattern(rule));
        if (!re.isValid()) {
            m_invalid.append(rule + QStringLiteral(": ") + re.errorString());
            continue;
        }
        re.optimize();
        m_rules.append(re);
        m_ruleTexts.append(rule);
        const std::optional<StartChars> first = m_sift ? RuleStarts(rule).firstChars() : std::nullopt;
        // A rule whose first characters are not known is tried on every line that gets through.
        m_ruleCodes.push_back(first ? codesStartingWith(*first) : std::vector<bool>());
        everyRuleKnown = everyRuleKnown && first.has_value();
    }
    if (!m_sift || !everyRuleKnown)
        return;
    m_firstCodes.assign(0x10000, false);
    for (const std::vector<bool> &codes : m_ruleCodes) {
        for (size_t code = 0; code < 0x10000; ++code) {
            if (codes[code])
                m_firstCodes[code] = true;
        }
    }
}

bool ChapterDetector::mayStartRule(qsizetype rule, QByteArrayView trimmed) const
{
    const std::vector<bool> &codes = m_ruleCodes[size_t(rule)];
    return codes.empty() || codes[size_t(codeOf(trimmed))];
}

bool ChapterDetector::mayStartHeading(QByteArrayView trimmed) const
{
    if (trimmed.isEmpty() || m_rules.isEmpty())
        return false;
    if (!m_firstCodes.empty() && !m_firstCodes[size_t(codeOf(trimmed))])
        return false;
    return charCountUpTo(trimmed, kMaxChars) >= 0;
}

QString ChapterDetector::lineTitle(QByteArrayView line)
{
    return BookText::toUnicode(trimSpaces(line));
}

std::optional<QString> ChapterDetector::headingTitle(QByteArrayView line) const
{
    const QByteArrayView trimmed = trimSpaces(line);
    if (!mayStartHeading(trimmed))
        return std::nullopt;
    const QString text = BookText::toUnicode(trimmed);
    for (qsizetype r = 0; r < m_rules.size(); ++r) {
        if (mayStartRule(r, trimmed) && m_rules[r].match(text).hasMatch())
            return text;
    }
    return std::nullopt;
}

std::vector<Chapter> ChapterDetector::detect(const DecodedText &text, const std::atomic<bool> *cancel) const
{
    DetectionLimits limits;
    limits.cancel = cancel;
    return detect(text, limits).chapters;
}

ChapterDetection ChapterDetector::detect(const DecodedText &text, const DetectionLimits &limits) const
{
    using Clock = std::chrono::steady_clock;
    ChapterDetection result;
    if (m_rules.isEmpty())
        return result;
    const Clock::time_point start = Clock::now();
    const bool timed = limits.timeLimit != std::chrono::milliseconds::max();
    std::vector<Clock::duration> ruleTime(size_t(m_rules.size()), Clock::duration::zero());
    DetectionProgress &done = result.done;
    int passedSinceLook = 0;
    // Between two slices of work: true when the detection is to stop here.
    auto stopHere = [&](bool workDone) {
        passedSinceLook = 0;
        if (limits.onSlice)
            limits.onSlice(done);
        if (limits.cancel && limits.cancel->load(std::memory_order_relaxed)) {
            result.end = ChapterDetection::End::Cancelled;
            return true;
        }
        if (workDone && timed && Clock::now() - start >= limits.timeLimit) {
            result.end = ChapterDetection::End::OutOfTime;
            const auto slowest = std::max_element(ruleTime.begin(), ruleTime.end());
            if (*slowest > Clock::duration::zero())
                result.slowestRule = m_ruleTexts.at(qsizetype(slowest - ruleTime.begin()));
            return true;
        }
        return false;
    };
    if (stopHere(false))
        return result;
    const int lines = text.lineCount();
    for (int k = 0; k < lines; ++k) {
        const QByteArrayView line = text.line(k);
        // Most lines are ruled out by their length alone, before any other byte is read.
        const bool tooLong = m_sift && line.size() > 2 * kMaxChars && !mayBeTrimmed(line);
        const QByteArrayView trimmed = tooLong ? QByteArrayView() : trimSpaces(line);
        if (tooLong || !mayStartHeading(trimmed)) {
            ++done.linesPassed;
            if (++passedSinceLook == kSliceLines && stopHere(true))
                break;
            continue;
        }
        ++done.linesMatched;
        done.bytesMatched += trimmed.size();
        QString title = BookText::toUnicode(trimmed);
        for (qsizetype r = 0; r < m_rules.size(); ++r) {
            if (!mayStartRule(r, trimmed))
                continue;
            const Clock::time_point before = Clock::now();
            const bool heading = m_rules[r].match(title).hasMatch();
            ruleTime[size_t(r)] += Clock::now() - before;
            if (heading) {
                result.chapters.push_back({k, std::move(title)});
                break;
            }
        }
        if (stopHere(true))
            break;
    }
    return result;
}
