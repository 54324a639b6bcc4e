// Chapter detection and hit counting on a book, in CPU time of the work itself (the book is
// decoded first and not counted). usage: pagelark_navigation_bench BOOK WORD [RUNS]
#include "navigation/ChapterDetector.h"
#include "navigation/ChapterRules.h"
#include "navigation/TextSearch.h"
#include "text/TextDecoder.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pagelark_navigation_bench BOOK WORD [RUNS]\n");
        return 1;
    }
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
    DecodedText text;
    if (loadTextFile(args.at(1), text) < 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    std::printf("book: %.1f MB as code page 936, %d source lines\n", double(text.bytes().size()) / 1e6,
                text.lineCount());

    const ChapterDetector detector(ChapterRules::defaults());
    size_t chapters = 0;
    const double detectMs = medianMs(runs, [&] { chapters = detector.detect(text).size(); });
    std::printf("chapters (default rules): %zu in %.1f ms cpu\n", chapters, detectMs);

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
