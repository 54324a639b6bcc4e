// Writes the test book of NovelText into a file, for the tests that run programs from the shell.
// usage: novel_text SEED FILE [CHAPTERS]
#include "NovelText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SEED FILE [CHAPTERS]\n", argv[0]);
        return 1;
    }
    const unsigned seed = unsigned(std::strtoul(argv[1], nullptr, 10));
    const int chapters = argc > 3 ? std::atoi(argv[3]) : 40;
    const std::string text = NovelText::utf8(seed, chapters);
    std::FILE *f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int savedErrno = errno;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], std::strerror(written ? errno : savedErrno));
        return 1;
    }
    return 0;
}
