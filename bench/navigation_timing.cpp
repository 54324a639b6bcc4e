// Chapter detection and hit counting on a book, in CPU time of the work itself (the book is
// decoded first and not counted). usage: pagelark_navigation_bench BOOK WORD [RUNS] [--rules=FILE]
// (--rules: the rules of a ChapterRules.txt instead of the defaults, such as an older reader's)
#include "navigation/ChapterDetector.h"
#include "navigation/ChapterRules.h"
#include "navigation/TextSearch.h"
#include "platform/WholeFile.h"
#include "text/TextDecoder.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// Counts the CPU time of the whole process, all threads added up, so time spent waiting is left
// out.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Returns the middle of the sorted times, so one slow run does not shift the figure. An even count
// gives the upper of the two middle values: 4 runs return times[2], the third smallest. runs must
// be at least 1, as an empty vector has no element to return; main sees to that.
template <typename Work> double medianMs(int runs, Work &&work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t0 = cpuMs();
        work();
        times.push_back(cpuMs() - t0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    QStringList rules = ChapterRules::defaults();
    QString rulesName = QStringLiteral("default rules");
    // Walks from the end because takeAt moves later entries down, and those have been looked at
    // already. Index 0, the program name, is left alone. If --rules is given twice, the first on
    // the command line is handled last and wins.
    for (qsizetype i = args.size() - 1; i > 0; --i) {
        if (!args.at(i).startsWith(QStringLiteral("--rules=")))
            continue;
        // Taking the option out keeps BOOK at index 1 and WORD at 2 wherever it stood; mid(8)
        // drops "--rules=", so "--rules=a.txt" gives "a.txt".
        const QString file = args.takeAt(i).mid(8);
        const WholeFile::ReadResult read = WholeFile::read(file);
        if (read.status != WholeFile::ReadStatus::Read) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        rules = ChapterRules::parse(QString::fromUtf8(read.bytes));
        rulesName = QStringLiteral("rules of ") + file;
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pagelark_navigation_bench BOOK WORD [RUNS] [--rules=FILE]\n");
        return 1;
    }
    // toInt gives 0 for text that is not a number, so "abc", "0" and "-3" all become one run.
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
    DecodedText text;
    if (loadTextFile(args.at(1), text) < 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    std::printf("book: %.1f MB as code page 936, %d source lines\n", double(text.bytes().size()) / 1e6,
                text.lineCount());

    const ChapterDetector detector(rules);
    size_t chapters = 0;
    // The detector is built outside the timed work. Each run overwrites chapters, so the count
    // printed is that of a single run.
    const double detectMs = medianMs(runs, [&] { chapters = detector.detect(text).size(); });
    std::printf("chapters (%s): %zu in %.1f ms cpu\n", qPrintable(rulesName), chapters, detectMs);

    const std::optional<SearchPattern> pattern = SearchPattern::fromText(args.at(2));
    if (!pattern) {
        std::fprintf(stderr, "the word cannot be written in code page 936\n");
        return 1;
    }
    size_t hits = 0;
    const double searchMs = medianMs(runs, [&] { hits = TextSearch::findAll(text, *pattern).size(); });
    std::printf("hits of %s: %zu in %.1f ms cpu\n", args.at(2).toUtf8().constData(), hits, searchMs);
    return 0;
}
