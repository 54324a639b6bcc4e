#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// A reader's own verdicts on a book's chapter headings, by source line: lines made headings and
// detected headings that are not. Each list sorted, a line in at most one of them.
struct ChapterVerdicts
{
    std::vector<int> headings;
    std::vector<int> notHeadings;

    bool empty() const
    {
        return headings.empty() && notHeadings.empty();
    }
    // Gives line the verdict, taking it out of the other list.
    void set(int line, bool heading);

    // As kept: "+12,-340" in line order; and back, skipping what is not a verdict.
    QByteArray toText() const;
    static ChapterVerdicts fromText(QByteArrayView text);

    bool operator==(const ChapterVerdicts &other) const = default;
};

// Data/Chapters.dat: the chapter verdicts per book, one "identity=verdicts" line per book (the
// identity digest, then ChapterVerdicts::toText), newest first, at most MaxLines lines, in the form
// of Encoding.dat. A book without verdicts has no line. Read whole for every lookup and write.
class ChapterVerdictStore final
{
public:
    static constexpr int MaxLines = 1000;

    explicit ChapterVerdictStore(QString filePath);

    // The verdicts kept for the identity (letter case ignored); none when there is no line or the
    // file cannot be read.
    ChapterVerdicts verdicts(QByteArrayView identity) const;
    // Keeps verdicts as the book's line, first (empty ones remove it). Empty when done, else a
    // message for the user naming the file and the system's reason; the old file is then left whole.
    QString keep(QByteArrayView identity, const ChapterVerdicts &verdicts) const;

private:
    QString m_path;
};
