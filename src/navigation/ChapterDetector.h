#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <atomic>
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

// Finds chapter headings: short source lines (at most kMaxChars characters once ASCII and
// ideographic spaces are trimmed from both ends) that a rule matches whole. Lines are first
// sifted on their code page 936 bytes by the characters the rules can start with, so only a
// few lines of a book are decoded and matched.
class ChapterDetector
{
public:
    static constexpr int kMaxChars = 40;

    explicit ChapterDetector(const QStringList &rules);

    // The rules that do not compile, each as "rule: reason".
    QStringList invalidRules() const
    {
        return m_invalid;
    }

    // The heading's title when line (code page 936) is a heading.
    std::optional<QString> headingTitle(QByteArrayView line) const;

    // Every heading of the book in order; stops early, giving what it found, once cancel is set.
    std::vector<Chapter> detect(const DecodedText &text, const std::atomic<bool> *cancel = nullptr) const;

private:
    bool mayStartHeading(QByteArrayView trimmed) const;

    QList<QRegularExpression> m_rules;
    QStringList m_invalid;
    // Code page 936 codes (a byte, or lead << 8 | trail) a heading can start with; empty when some
    // rule can start with anything, and then every short line is matched.
    std::vector<bool> m_firstCodes;
};
