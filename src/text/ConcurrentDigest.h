#pragma once

#include <QByteArrayView>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// The digest of bytes in memory, made on a second thread a block at a time while the opening
// thread decodes the same bytes. It tells how far it has read, so that a book converted where it
// lies never overwrites a byte the digest has still to read.
class ConcurrentDigest
{
public:
    // Starts reading bytes, which must stay in place until result() (or the end of this object).
    explicit ConcurrentDigest(QByteArrayView bytes);
    ~ConcurrentDigest();
    ConcurrentDigest(const ConcurrentDigest &) = delete;
    ConcurrentDigest &operator=(const ConcurrentDigest &) = delete;

    // Waits until at least wanted bytes have been read (or all of them) and gives how many have;
    // given 0, gives it at once. The bytes before that count may then be changed.
    qsizetype waitFor(qsizetype wanted);
    bool isReady();
    // The digest (bytesDigest of the bytes); waits for it.
    QString result();

private:
    void run();

    QByteArrayView m_bytes;
    std::mutex m_mutex;
    std::condition_variable m_moved;
    qsizetype m_read = 0; // guarded by m_mutex
    bool m_done = false;  // guarded by m_mutex
    QString m_digest;     // set before m_done
    std::thread m_thread;
};
