#include "platform/AvailableMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace AvailableMemory {
namespace {
std::atomic<qint64> g_override{-1};
} // namespace

qint64 bytes()
{
    const qint64 forced = g_override.load();
    if (forced >= 0)
        return forced;
    std::FILE *f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return -1;
    char line[256];
    qint64 kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "MemAvailable:", 13) == 0) {
            long long v = -1;
            if (std::sscanf(line + 13, "%lld", &v) == 1 && v >= 0)
                kib = v;
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

bool fits(qint64 wanted)
{
    const qint64 available = bytes();
    return available < 0 || wanted <= available;
}

void overrideForTests(qint64 value)
{
    g_override.store(value < 0 ? -1 : value);
}

} // namespace AvailableMemory
