// libFuzzer target: the chapter detector's sifting must never hold back a heading that detection
// without it finds. Built with PAGELARK_FUZZ=ON and clang; run as prefilter_fuzzer [CORPUS] [-runs=N].
#include "PrefilterCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString why = PrefilterCheck::disagreement(PrefilterCheck::read(data, size));
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        std::abort();
    }
    return 0;
}
