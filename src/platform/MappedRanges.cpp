#include "platform/MappedRanges.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace MappedRanges {
namespace {

// A fixed table the handler can read without locks; a slot is claimed by setting its start last.
constexpr int kSlots = 64;
struct Slot
{
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
};
Slot g_slots[kSlots];
std::mutex g_claim; // serialises add/remove; the handler never takes it
struct sigaction g_previous = {};
std::uintptr_t g_pageSize = 4096;
bool g_installed = false;

void passOn(int sig, siginfo_t *info, void *context)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The default action: returning repeats the faulting access, which now ends the program.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGBUS, &dfl, nullptr);
}

void onSigbus(int sig, siginfo_t *info, void *context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const Slot &slot : g_slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
        if (begin == 0 || at < begin || at >= end)
            continue;
        // Everything from the faulting page on lies past the file's new end: replace it with
        // zeros in one step, so the rest of the book faults no more. mmap is a plain system call.
        const std::uintptr_t page = at & ~(g_pageSize - 1);
        void *zeros =
            mmap(reinterpret_cast<void *>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED)
            return;
        break;
    }
    passOn(sig, info, context);
}

bool install()
{
    if (g_installed)
        return true;
    const long size = sysconf(_SC_PAGESIZE);
    if (size > 0)
        g_pageSize = std::uintptr_t(size);
    struct sigaction action = {};
    action.sa_sigaction = onSigbus;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &g_previous) != 0)
        return false;
    g_installed = true;
    return true;
}

} // namespace

bool add(const void *begin, std::size_t length)
{
    if (begin == nullptr || length == 0)
        return false;
    const std::lock_guard<std::mutex> lock(g_claim);
    if (!install())
        return false;
    for (Slot &slot : g_slots) {
        if (slot.begin.load(std::memory_order_relaxed) != 0)
            continue;
        const auto start = reinterpret_cast<std::uintptr_t>(begin);
        slot.end.store(start + length, std::memory_order_relaxed);
        slot.begin.store(start, std::memory_order_release);
        return true;
    }
    return false;
}

void remove(const void *begin)
{
    const std::lock_guard<std::mutex> lock(g_claim);
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    for (Slot &slot : g_slots) {
        if (slot.begin.load(std::memory_order_relaxed) == start) {
            slot.begin.store(0, std::memory_order_release);
            slot.end.store(0, std::memory_order_relaxed);
        }
    }
}

} // namespace MappedRanges
