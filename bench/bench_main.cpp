/*
 * Runs the registered Google Benchmark cases inside an offscreen Qt application, once --corpus has
 * been taken out, --help answered and the novels found.
 */
#include "BenchCorpus.h"
#include "platform/FontSupport.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Arguments and the corpus are checked before the toolkit starts, so a mistake gives one line.
    BenchCorpus::takeArgument(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s [--corpus=DIR] [--benchmark_...]\n", argv[0]);
            BenchCorpus::printUsageLine();
            return 0;
        }
    }
    if (!BenchCorpus::present(argv[0]))
        return 1;
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows from argv, so anything left is an error;
    // --corpus=DIR gets by because takeArgument has already dropped it.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Has to come before QGuiApplication is constructed, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FontSupport::registerSongSubstitutes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
