#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

// The worker threads of chapter detection and search. Nothing waits for a worker: one still
// running when its owner goes is told to stop, holds its own share of what it reads and hands its
// result to no one.
namespace NavigationWorkers {

// A pool the application owns: only the application's end waits for it, and by then each worker
// has been cancelled and stops within a slice of its work. Two threads, so a search never queues
// behind a detection.
QThreadPool *pool();
// Runs work on the pool, after gate when there is one (a test holds a worker there).
void run(const std::function<void()> &gate, std::function<void()> work);

// Where workers hand their results: the owner while it lives. The owner lets go of it under the
// lock as it is destroyed, so a worker finishing later posts nothing instead of reaching a freed
// object.
template <typename Owner> class Inbox
{
public:
    explicit Inbox(Owner *owner) : m_owner(owner) {}
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_owner = nullptr;
    }
    // Runs work on the owner's thread, when the owner is still there.
    static void post(const std::shared_ptr<Inbox> &inbox, std::function<void(Owner &)> work)
    {
        const std::lock_guard lock(inbox->m_mutex);
        if (Owner *owner = inbox->m_owner)
            QMetaObject::invokeMethod(
                owner, [owner, work = std::move(work)] { work(*owner); }, Qt::QueuedConnection);
    }

private:
    std::mutex m_mutex;
    Owner *m_owner;
};

} // namespace NavigationWorkers
