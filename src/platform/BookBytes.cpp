#include "platform/BookBytes.h"

#include "platform/AvailableMemory.h"
#include "platform/HugePages.h"
#include "platform/MappedRanges.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "platform/Utf8Sequence.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Reads [from, to) of fd into the same offsets of buf; gives the bytes read (fewer at the end of
// the file), or -1 on an error.
qint64 readRange(int fd, char *buf, qint64 from, qint64 to)
{
    qint64 at = from;
    while (at < to) {
        const ssize_t n = ::pread(fd, buf + at, size_t(to - at), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        at += n;
    }
    return at - from;
}

// Reads the whole of fd (size bytes when it was opened, more if it has grown since).
bool readAll(int fd, qint64 size, QByteArray &out)
{
    // A byte of room past the size tells the end of the file from growth without growing the
    // buffer, which would copy it whole.
    QByteArray bytes(size + 1, Qt::Uninitialized);
    HugePages::prefer(bytes.data(), size_t(bytes.size()));
    qint64 got = 0;
    // Copying from the file cache goes at the pace of one core's memory traffic: a large book is
    // read in two halves at once. A failure or a file cut meanwhile reads it again in one go.
    if (constexpr qint64 kTwoHalves = 8 << 20; size >= kTwoHalves) {
        char *const buf = bytes.data();
        const qint64 half = (size / 2) & ~qint64(4095);
        qint64 second = -1;
        try {
            std::thread helper([&second, fd, buf, half, size] { second = readRange(fd, buf, half, size); });
            const qint64 first = readRange(fd, buf, 0, half);
            helper.join();
            if (first == half && second == size - half)
                got = size;
        } catch (const std::system_error &) {
            // No second thread: one reader does it all.
        }
    }
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + (1 << 16)); // it has grown: look for the rest
        const qint64 n = readRange(fd, bytes.data(), got, bytes.size());
        if (n < 0)
            return false;
        got += n;
        if (got < bytes.size())
            break;
    }
    bytes.resize(got);
    out = std::move(bytes);
    return true;
}

// Whether the book at fd will be converted: a byte-order mark of UTF-16 or UTF-8, or UTF-8 in its
// first block. Only how the bytes are held depends on it, never what they decode to.
bool looksConverted(int fd)
{
    unsigned char head[1 << 14];
    qsizetype n = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        if (got >= 0) {
            n = got;
            break;
        }
        if (errno != EINTR)
            return false;
    }
    if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF) ||
                   (head[0] == 0xEF && head[1] == 0xBB)))
        return true;
    int valid = 0;
    for (qsizetype i = 0; i < n;) {
        if (head[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Sequence::Step step = Utf8Sequence::next(head + i, n - i);
        if (!step.valid && i + step.length < n)
            return false; // code page 936 breaks UTF-8 within a few characters
        valid += step.valid;
        i += step.length;
    }
    return valid > 0;
}

} // namespace

BookBytes::BookBytes(QByteArray bytes) : m_owned(std::move(bytes)), m_data(m_owned.constData()), m_size(m_owned.size())
{
}

BookBytes::~BookBytes()
{
    if (m_mapLength != 0) {
        MappedRanges::remove(m_data);
        ::munmap(const_cast<char *>(m_data), m_mapLength);
    }
}

char *BookBytes::writableData()
{
    return isMapped() ? nullptr : m_owned.data();
}

void BookBytes::truncate(qsizetype length)
{
    // The bytes keep their place: lines already point into them.
    m_size = std::clamp<qsizetype>(length, 0, m_size);
}

void BookBytes::releaseSpare()
{
    if (isMapped() || m_spareReleased)
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(m_data) + quintptr(m_size) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(m_data) + quintptr(m_owned.capacity())) & ~(page - 1);
    // The pages stay ours to touch again (they would read as zeros), so the allocation is unchanged.
    if (to > from && ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED) == 0)
        m_spareReleased = true;
}

BookBytes::Status BookBytes::map(const QString &path, std::shared_ptr<BookBytes> &out)
{
    out.reset();
    const RegularFile file(NativePath::encode(path));
    const qint64 size = file.size();
    if (!file.isOpen() || size <= 0 || quint64(size) > quint64(std::numeric_limits<qsizetype>::max()))
        return Status::Unreadable;
    void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (map == MAP_FAILED)
        return Status::Unreadable;
    if (!MappedRanges::add(map, size_t(size))) {
        ::munmap(map, size_t(size));
        return Status::Unreadable;
    }
    std::shared_ptr<BookBytes> bytes(new BookBytes());
    bytes->m_data = static_cast<const char *>(map);
    bytes->m_size = size;
    bytes->m_mapLength = size_t(size);
    out = std::move(bytes);
    return Status::Ok;
}

BookBytes::Status BookBytes::open(const QString &path, std::shared_ptr<const BookBytes> &out, Use use)
{
    std::shared_ptr<BookBytes> bytes;
    const Status status = open(path, bytes, use);
    out = std::move(bytes);
    return status;
}

BookBytes::Status BookBytes::open(const QString &path, std::shared_ptr<BookBytes> &out, Use use)
{
    out.reset();
    // Only regular files: a FIFO would block the reader and /dev/zero never ends.
    const RegularFile file(NativePath::encode(path));
    if (!file.isOpen())
        return Status::Unreadable;
    const qint64 size = file.size();
    std::shared_ptr<BookBytes> bytes(new BookBytes());
    const bool readFirst =
        size > 0 && (use == Use::OnePass || looksConverted(file.fd())) && AvailableMemory::fits(size);
    if (size > 0 && !readFirst && quint64(size) <= quint64(std::numeric_limits<qsizetype>::max())) {
        // Not populated whole: the decoder reads it in order, and the system reads ahead for it.
        void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file.fd(), 0);
        if (map != MAP_FAILED) {
            ::madvise(map, size_t(size), MADV_WILLNEED);
            if (MappedRanges::add(map, size_t(size))) {
                bytes->m_data = static_cast<const char *>(map);
                bytes->m_size = size;
                bytes->m_mapLength = size_t(size);
                out = std::move(bytes);
                return Status::Ok;
            }
            ::munmap(map, size_t(size)); // unguarded, a shrinking file would end the program
        }
    }
    // Reading takes the file's size in private memory.
    if (!AvailableMemory::fits(size))
        return Status::TooLarge;
    QByteArray read;
    if (!readAll(file.fd(), size, read))
        return Status::Unreadable;
    bytes->m_owned = std::move(read);
    bytes->m_data = bytes->m_owned.constData();
    bytes->m_size = bytes->m_owned.size();
    out = std::move(bytes);
    return Status::Ok;
}
