#pragma once

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>

// The folder of the public-domain novels the benchmarks read: --corpus=DIR, by default the folder
// chosen when the build was configured (../shared/corpus beside the repository).
namespace BenchCorpus {

inline constexpr const char *kNovels[] = {"hongloumeng.txt", "sanguoyanyi.txt", "shuihuzhuan.txt"};

inline QString &folder()
{
    static QString dir = QStringLiteral(PAGELARK_CORPUS_DIR);
    return dir;
}

inline QString path(const char *name)
{
    return folder() + u'/' + QLatin1StringView(name);
}

inline void printUsageLine()
{
    std::printf("  --corpus=DIR  the folder holding %s, %s and %s (default %s)\n", kNovels[0], kNovels[1], kNovels[2],
                PAGELARK_CORPUS_DIR);
}

// Takes --corpus=DIR out of the arguments.
inline void takeArgument(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--corpus=", 9) == 0)
            folder() = QString::fromLocal8Bit(argv[i] + 9);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

// True when every novel is there; otherwise one line on standard error.
inline bool present(const char *program)
{
    for (const char *name : kNovels) {
        if (!QFileInfo(path(name)).isFile()) {
            std::fprintf(stderr, "%s: no corpus in %s (%s is missing; give the folder with --corpus=DIR)\n", program,
                         qPrintable(folder()), name);
            return false;
        }
    }
    return true;
}

} // namespace BenchCorpus
