#include "text/ConcurrentDigest.h"

#include "text/FileDigest.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {
// Small enough that a converter waiting on it hardly waits, large enough that telling costs nothing.
constexpr qsizetype kBlock = 1 << 20;
} // namespace

ConcurrentDigest::ConcurrentDigest(QByteArrayView bytes) : m_bytes(bytes)
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        run(); // no second thread: the digest is made now, and everything may be changed after it
    }
}

ConcurrentDigest::~ConcurrentDigest()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ConcurrentDigest::run()
{
    QString digest;
    try {
        DigestStream stream;
        bool ok = true;
        for (qsizetype at = 0; at < m_bytes.size() && ok;) {
            const qsizetype n = std::min(kBlock, m_bytes.size() - at);
            ok = stream.add(m_bytes.sliced(at, n));
            at += n;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_read = at;
            m_moved.notify_all();
        }
        digest = ok ? stream.finish() : QString();
    } catch (const std::bad_alloc &) {
        digest.clear();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_digest = digest;
    m_read = m_bytes.size(); // a failed digest reads no more either
    m_done = true;
    m_moved.notify_all();
}

qsizetype ConcurrentDigest::waitFor(qsizetype wanted)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const qsizetype target = std::min(wanted, m_bytes.size());
    m_moved.wait(lock, [this, target] { return m_read >= target; });
    return m_read;
}

bool ConcurrentDigest::isReady()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

QString ConcurrentDigest::result()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_moved.wait(lock, [this] { return m_done; });
    }
    if (m_thread.joinable())
        m_thread.join();
    return m_digest;
}
