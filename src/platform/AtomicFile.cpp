#include "platform/AtomicFile.h"

#include "platform/NativePath.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether a name is that of a temporary file made by createTemporary() for the file named stem.
bool isTemporaryOf(QByteArrayView found, QByteArrayView stem)
{
    if (!found.startsWith(stem) || !found.endsWith(".tmp") || found.size() < stem.size() + 6 ||
        found[stem.size()] != '.')
        return false;
    const QByteArrayView random = found.sliced(stem.size() + 1, found.size() - stem.size() - 5);
    const auto base36 = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
    return random.size() <= 7 && std::all_of(random.begin(), random.end(), base36);
}

// The temporary files of earlier writes of the same file, left behind when the program was killed
// between their creation and the rename: same pattern, same owner, regular files. A write going on
// in another process holds a lock on its own, so that one is left alone.
void removeStaleTemporaries(const QByteArray &folder, const QByteArray &name)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return;
    const QByteArray stem = '.' + name;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView found(entry->d_name);
        if (!isTemporaryOf(found, stem))
            continue;
        const QByteArray temp = folder + entry->d_name;
        const int fd = ::open(temp.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(temp.constData(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            unlink(temp.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// A fresh name beside the file; created exclusively, so no other file is ever opened by mistake.
// It stays locked while the write goes on, so that another process's clean-up leaves it alone.
int createTemporary(const QByteArray &stem, QByteArray &temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return fd;
            continue;
        }
        // A file system without locks still writes; one removed by a clean-up before the lock is
        // made again.
        struct stat st;
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// The rename is on the disk only once the folder itself is; a folder that refuses fsync
// (some network file systems) still has the file renamed, so that is not a failure.
void syncFolder(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.first(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

std::function<void(const QString &)> &beforeReplaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void setBeforeReplaceHook(std::function<void(const QString &path)> hook)
{
    beforeReplaceHook() = std::move(hook);
}

bool write(const QString &path, QByteArrayView bytes, QString *error)
{
    return write(path, {bytes}, error);
}

bool write(const QString &path, std::initializer_list<QByteArrayView> parts, QString *error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = reason(code);
        return false;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    // A link of the user's own is written through, as an editor would; another user's link is
    // replaced itself, never what it points to.
    const QByteArray native = NativePath::ownLinkTarget(NativePath::encode(path));
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = native.first(slash + 1);
    const QByteArray name = native.sliced(slash + 1);
    removeStaleTemporaries(folder, name);
    QByteArray temp;
    const int fd = createTemporary(folder + '.' + name, temp);
    if (fd < 0)
        return fail(errno);
    // A second descriptor of the same open file holds its lock until the temporary file has its
    // new name, while closing the first still reports what the file system could not write.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto unlock = [lock] {
        if (lock >= 0)
            ::close(lock);
    };
    const auto discard = [&temp, &unlock, &fail](int code) {
        unlink(temp.constData());
        unlock();
        return fail(code);
    };

    // A new file gets the usual permissions (the umask applied when it was created); a replaced
    // regular file keeps its own where the file system has them (FAT has not: no failure there).
    struct stat old;
    if (::lstat(native.constData(), &old) == 0 && S_ISREG(old.st_mode))
        (void)fchmod(fd, old.st_mode & 07777);
    bool written = true;
    for (const QByteArrayView part : parts)
        written = written && writeAll(fd, part);
    written = written && fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 && written)
        return discard(errno);
    if (!written)
        return discard(writeError);
    if (beforeReplaceHook())
        beforeReplaceHook()(path);
    if (rename(temp.constData(), native.constData()) != 0)
        return discard(errno);
    unlock();
    syncFolder(native);
    return true;
}

} // namespace AtomicFile
