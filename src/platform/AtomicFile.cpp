#include "platform/AtomicFile.h"

#include "platform/NativePath.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A fresh name beside the file; created exclusively, so no other file is ever opened by mistake.
int createTemporary(const QByteArray &stem, QByteArray &temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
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
    QByteArray temp;
    const int fd = createTemporary(native.first(slash + 1) + '.' + native.sliced(slash + 1), temp);
    if (fd < 0)
        return fail(errno);

    // A new file gets the usual permissions (the umask applied when it was created); a replaced
    // regular file keeps its own where the file system has them (FAT has not: no failure there).
    struct stat old;
    if (::lstat(native.constData(), &old) == 0 && S_ISREG(old.st_mode))
        (void)fchmod(fd, old.st_mode & 07777);
    const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 && written) {
        const int closeError = errno;
        unlink(temp.constData());
        return fail(closeError);
    }
    if (!written) {
        unlink(temp.constData());
        return fail(writeError);
    }
    if (beforeReplaceHook())
        beforeReplaceHook()(path);
    if (rename(temp.constData(), native.constData()) != 0) {
        const int renameError = errno;
        unlink(temp.constData());
        return fail(renameError);
    }
    syncFolder(native);
    return true;
}

} // namespace AtomicFile
