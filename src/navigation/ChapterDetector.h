#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class DecodedText;

// One chapter heading: the source line it stands on and its text.
struct Chapter
{
    int sourceLine = 0;
    QString title;

    bool operator==(const Chapter &other) const = default;
};

// The work a detection has done so far.
struct DetectionProgress
{
    qint64 linesPassed = 0;  // lines ruled out by their length or first character
    qint64 linesMatched = 0; // lines handed to the rules
    qint64 bytesMatched = 0; // their bytes
};

// What may stop a detection before the end of the book. Both are looked at after every slice of
// work: one line handed to the rules (each match is bounded by the regular expression engine's
// own limit), or ChapterDetector::kSliceLines lines passed over.
struct DetectionLimits
{
    const std::atomic<bool> *cancel = nullptr;
    // The detection stops once it has run this long.
    std::chrono::milliseconds timeLimit = std::chrono::milliseconds::max();
    // Called at every look, before cancel is read: lets a test watch the slices and cancel at one.
    std::function<void(const DetectionProgress &)> onSlice;
};

// The headings a detection found, and why it ended.
struct ChapterDetection
{
    enum class End { Finished, Cancelled, OutOfTime };

    std::vector<Chapter> chapters; // up to where it stopped
    End end = End::Finished;
    QString slowestRule; // out of time: the rule that took the most of it
    DetectionProgress done;
};

// Finds chapter headings: short source lines (at most kMaxChars characters once ASCII and
// ideographic spaces are trimmed from both ends) that a rule matches whole. Lines are first
// sifted on their code page 936 bytes by their length and by the characters the rules can start
// with, so only a few lines of a book are decoded and matched, each by the rules that can start
// with its first character. The sifting may let through lines no rule matches, never hold back one
// a rule matches.
class ChapterDetector
{
public:
    static constexpr int kMaxChars = 40;
    static constexpr int kSliceLines = 4096;

    // None decodes and matches every short line: what the sifting is checked against.
    enum class Sifting { ByBytes, None };

    explicit ChapterDetector(const QStringList &rules, Sifting sifting = Sifting::ByBytes);

    // The rules that do not compile, each as "rule: reason".
    QStringList invalidRules() const
    {
        return m_invalid;
    }

    // A line's text as a heading shows it: decoded, the spaces at either end trimmed.
    static QString lineTitle(QByteArrayView line);
    // The heading's title when line (code page 936) is a heading.
    std::optional<QString> headingTitle(QByteArrayView line) const;

    // Every heading of the book in order; stops early, giving what it found, once cancel is set.
    std::vector<Chapter> detect(const DecodedText &text, const std::atomic<bool> *cancel = nullptr) const;
    ChapterDetection detect(const DecodedText &text, const DetectionLimits &limits) const;

private:
    bool mayStartHeading(QByteArrayView trimmed) const;
    // Whether a line (trimmed, not empty) can start a match of rule: each rule is handed only the
    // lines that start with a character it can start with.
    bool mayStartRule(qsizetype rule, QByteArrayView trimmed) const;

    QList<QRegularExpression> m_rules;
    QStringList m_ruleTexts; // as written, for naming a slow one
    QStringList m_invalid;
    bool m_sift = true;
    // Code page 936 codes (a byte, or lead << 8 | trail) a heading can start with; empty when some
    // rule can start with anything, and then every short line is matched.
    std::vector<bool> m_firstCodes;
    // The same for each rule; empty for a rule that can start with anything (or without sifting).
    std::vector<std::vector<bool>> m_ruleCodes;
};
