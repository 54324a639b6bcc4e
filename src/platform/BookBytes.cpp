#include "platform/BookBytes.h"

#include "platform/AvailableMemory.h"
#include "platform/MappedRanges.h"
#include "platform/NativePath.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the whole of fd (size bytes when it was opened, more if it has grown since).
bool readAll(int fd, qint64 size, QByteArray &out)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + (1 << 16)); // it has grown: look for the rest
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    out = std::move(bytes);
    return true;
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

BookBytes::Status BookBytes::open(const QString &path, std::shared_ptr<const BookBytes> &out)
{
    out.reset();
    if (path.isEmpty())
        return Status::Unreadable;
    Descriptor file;
    file.fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0)
        return Status::Unreadable;
    struct stat st = {};
    // Only regular files: a FIFO would block the reader and /dev/zero never ends.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return Status::Unreadable;
    const qint64 size = st.st_size;
    std::shared_ptr<BookBytes> bytes(new BookBytes());
    if (size > 0 && quint64(size) <= quint64(std::numeric_limits<qsizetype>::max())) {
        void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
        if (map != MAP_FAILED) {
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
    const qint64 available = AvailableMemory::bytes();
    if (available >= 0 && size > available)
        return Status::TooLarge;
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
    QByteArray read;
    if (!readAll(file.fd, size, read))
        return Status::Unreadable;
    bytes->m_owned = std::move(read);
    bytes->m_data = bytes->m_owned.constData();
    bytes->m_size = bytes->m_owned.size();
    out = std::move(bytes);
    return Status::Ok;
}
