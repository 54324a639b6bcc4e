#include "library/FolderListing.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// A folder of 10,000 chapter files, listed as the file list lists it (sorted by name).
static void BM_ListFolderTxt10000(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i) {
        QFile f(dir.filePath(QStringLiteral("第%1章.txt").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot create the files");
    }
    for (auto _ : state) {
        QStringList paths, sizes;
        benchmark::DoNotOptimize(FolderListing::listFolderTxt(dir.path(), paths, sizes));
    }
}
BENCHMARK(BM_ListFolderTxt10000)->Unit(benchmark::kMillisecond);
