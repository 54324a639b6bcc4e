#include "platform/AvailableMemory.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

namespace AvailableMemory {
namespace {

std::atomic<qint64> g_override{-1};

// The whole of a small file of /proc or /sys (their sizes read as 0, so it is read to its end).
QByteArray readSmall(const QByteArray &path)
{
    QByteArray text;
    std::FILE *f = std::fopen(path.constData(), "re");
    if (!f)
        return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1 << 20);)
        text.append(buffer, qsizetype(n));
    std::fclose(f);
    return text;
}

std::optional<qint64> number(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

// The value of the line "key value..." of a /proc or /sys table.
std::optional<qint64> valueOf(const QByteArray &table, const QByteArray &key)
{
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == key)
            return number(fields[1]);
    }
    return std::nullopt;
}

// The names one version of the control groups gives the memory files.
struct MemoryFiles
{
    const char *limit;
    const char *usage;
    const char *inactiveFile; // page cache the kernel gives back before it ends a process
};
constexpr MemoryFiles kVersion2{"memory.max", "memory.current", "inactive_file"};
constexpr MemoryFiles kVersion1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// The least room left under the limits of the group at path and of every group above it, since each
// one's limit holds for all below it; -1 when none has a limit. A file that is missing (a folder
// the process cannot see, such as its parent's outside a container) only leaves that level out.
qint64 roomUnder(const QByteArray &mount, QByteArray path, const MemoryFiles &files)
{
    qint64 room = -1;
    for (;;) {
        const QByteArray folder = mount + (path == "/" ? QByteArray() : path) + '/';
        // "max" reads as no number, so no limit.
        const std::optional<qint64> limit = number(readSmall(folder + files.limit));
        const std::optional<qint64> usage = number(readSmall(folder + files.usage));
        if (limit && usage) {
            const qint64 cache = valueOf(readSmall(folder + "memory.stat"), files.inactiveFile).value_or(0);
            const qint64 left = std::max<qint64>(0, *limit - std::max<qint64>(0, *usage - cache));
            room = room < 0 ? left : std::min(room, left);
        }
        const qsizetype slash = path.lastIndexOf('/');
        if (path == "/" || slash < 0)
            return room;
        path = slash == 0 ? QByteArray("/") : path.first(slash);
    }
}

qint64 leastOf(qint64 a, qint64 b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

} // namespace

qint64 bytesUnder(const QString &root)
{
    QByteArray base = QFile::encodeName(root);
    if (!base.endsWith('/'))
        base += '/';
    const std::optional<qint64> kib = valueOf(readSmall(base + "proc/meminfo"), "MemAvailable:");
    qint64 available = kib ? *kib * 1024 : -1;
    // Lines "id:controllers:path": "0::path" for version 2, "memory" among the controllers for version 1.
    const QByteArray groups = readSmall(base + "proc/self/cgroup");
    for (const QByteArray &line : groups.split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0 || line.indexOf('/', second) != second + 1)
            continue;
        const QByteArray controllers = line.sliced(first + 1, second - first - 1);
        const QByteArray path = line.sliced(second + 1);
        if (line.first(first) == "0" && controllers.isEmpty())
            available = leastOf(available, roomUnder(base + "sys/fs/cgroup", path, kVersion2));
        else if (controllers.split(',').contains("memory"))
            available = leastOf(available, roomUnder(base + "sys/fs/cgroup/memory", path, kVersion1));
    }
    return available;
}

qint64 bytes()
{
    const qint64 forced = g_override.load();
    return forced >= 0 ? forced : bytesUnder(QStringLiteral("/"));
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
