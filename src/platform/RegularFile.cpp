/*
 * Opens the path first and then judges the descriptor with fstat(), so the file checked is the
 * very one read later. Construction ends with either a descriptor and its size or a reason for the
 * failure. The destructor closes the descriptor unless moveInto() has passed it on.
 */
#include "platform/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile(const QByteArray &native, Links links)
{
    if (native.isEmpty()) {
        m_error = ENOENT;
        return;
    }
    // O_NOFOLLOW makes a link at the last step fail with ELOOP, which isMissing() counts as
    // nothing there.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        m_folder = true;
    } else if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        m_other = true;
    } else {
        // O_NONBLOCK means nothing to a regular file's reads, but it is not left for the caller.
        const int status = ::fcntl(fd, F_GETFL);
        if (status >= 0)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        m_fd = fd;
        m_size = st.st_size;
        return;
    }
    ::close(fd);
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegularFile::isMissing() const
{
    return m_error == ENOENT || m_error == ENOTDIR || m_error == ELOOP;
}

QString RegularFile::errorString() const
{
    // A folder or other non-file leaves m_error at 0, so the flags are asked first.
    if (m_folder)
        return QStringLiteral("is a folder");
    if (m_other)
        return QStringLiteral("is not a regular file");
    return m_error != 0 ? QString::fromLocal8Bit(std::strerror(m_error)) : QString();
}

bool RegularFile::moveInto(QFile &file)
{
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    // Given up before the open, so the destructor cannot close a descriptor that file now owns.
    m_fd = -1;
    if (file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
