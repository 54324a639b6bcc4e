#include "library/ProgramLauncher.h"

#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace ProgramLauncher {
namespace {
// Long enough for xdg-mime on a busy desktop, short enough that a hung helper cannot freeze the window.
constexpr int QueryTimeoutMs = 5000;

Hook &installedHook()
{
    static Hook hook;
    return hook;
}

// The program and its arguments as the system's bytes. Qt would write every argument in UTF-8,
// which names another file than a book named in GBK or with bytes that are not UTF-8.
class NativeArguments
{
public:
    NativeArguments(const QString &program, const QStringList &args)
    {
        m_bytes << QFile::encodeName(program);
        for (const QString &arg : args)
            m_bytes << NativePath::encode(arg);
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }
    char *const *argv()
    {
        return m_pointers.data();
    }

private:
    QList<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

// Starts the program with standard input from /dev/null, standard error to /dev/null when asked,
// and standard output to outFd when given (-1: inherited). 0 when it could not start, with the
// system's error number in error when given.
pid_t spawn(const QString &program, const QStringList &args, int outFd, bool quietErrors, bool ownSession,
            int *error = nullptr)
{
    NativeArguments native(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The reader's own signal dispositions are not the program's.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID; // a detached program outlives the reader's terminal
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, native.argv()[0], &actions, &attr, native.argv(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error)
        *error = rc;
    return rc == 0 ? pid : 0;
}

// Waits for the child to end; its exit code, -1 for a crash.
int reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

void setHook(Hook hook)
{
    installedHook() = std::move(hook);
}

bool startDetached(const QString &program, const QStringList &args)
{
    if (program.isEmpty())
        return false;
    if (installedHook())
        return installedHook()(Launch{program, args, true}, nullptr) == 0;
    const pid_t pid = spawn(program, args, -1, false, true);
    if (pid <= 0)
        return false;
    // Reaped aside, so no ended program lingers as a zombie while the reader runs.
    std::thread([pid] { reap(pid); }).detach();
    return true;
}

QString startWatched(const QString &program, const QStringList &args, QObject *context,
                     std::function<void(int exitCode)> ended)
{
    QPointer<QObject> guard(context);
    // The end is told on the context's thread, and only while the context lives.
    const auto tell = [guard, ended](int code) {
        QObject *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [guard, ended, code] {
                if (guard)
                    ended(code);
            },
            Qt::QueuedConnection);
    };
    if (program.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    if (installedHook()) {
        const int code = installedHook()(Launch{program, args, true}, nullptr);
        if (code < 0)
            return QString::fromLocal8Bit(std::strerror(ENOENT));
        tell(code);
        return {};
    }
    int error = 0;
    const pid_t pid = spawn(program, args, -1, false, true, &error);
    if (pid <= 0)
        return QString::fromLocal8Bit(std::strerror(error));
    std::thread([pid, tell] { tell(reap(pid)); }).detach();
    return {};
}

int run(const QString &program, const QStringList &args, QByteArray *stdoutText)
{
    if (stdoutText)
        stdoutText->clear();
    if (program.isEmpty())
        return -1;
    if (installedHook())
        return installedHook()(Launch{program, args, false}, stdoutText);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = spawn(program, args, out[1], true, false);
    ::close(out[1]);
    if (pid <= 0) {
        ::close(out[0]);
        return -1;
    }
    QByteArray text;
    const QDeadlineTimer deadline(QueryTimeoutMs);
    bool timedOut = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, qsizetype(n));
    }
    ::close(out[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    const int code = reap(pid);
    if (timedOut)
        return -1;
    if (stdoutText)
        *stdoutText = text;
    return code;
}

} // namespace ProgramLauncher
