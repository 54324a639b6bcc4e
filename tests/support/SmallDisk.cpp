/*
 * Mounts a small tmpfs over a temporary folder and lets a test fill it or turn it read-only. When
 * the mount is not possible the object only holds a reason, so a test checks mounted() first;
 * otherwise fill() would write to the disk the folder itself lies on.
 */
#include "SmallDisk.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(int kilobytes)
{
    if (geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_point.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_skipReason = QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed even with a file still open there.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_point.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path() const
{
    return m_point.path() + u'/';
}

bool SmallDisk::fill()
{
    const QByteArray filler = QFile::encodeName(path()) + ".filler";
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    // Whole blocks, then single bytes, until the file system has no room at all.
    for (const qsizetype size : {block.size(), qsizetype(1)}) {
        // A short or failed write ends each round.
        while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
        }
    }
    // Read before close(), which may change errno.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

bool SmallDisk::makeReadOnly()
{
    // The remount fails while a file there is open for writing.
    return ::mount("tmpfs", QFile::encodeName(m_point.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
           0;
}
