#include "platform/SingleInstance.h"

#include "platform/HandOverConnection.h"
#include "platform/NativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// The pause between two tries at a reader that took no connection or closed one unanswered.
constexpr int RetryPauseMs = 50;

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A folder of this user's own that nobody else may enter or change; the reason when it is not.
QString checkPrivateFolder(const QByteArray &folder)
{
    struct stat st;
    if (lstat(folder.constData(), &st) != 0)
        return systemReason(errno);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("is not a folder");
    if (st.st_uid != geteuid())
        return QStringLiteral("belongs to another user");
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("can be entered by other users (mode %1)").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
}

// $XDG_RUNTIME_DIR when it is safe, otherwise pagelark-<uid> in the temporary folder, made 0700
// when missing. Empty with the reason in why when neither can be used.
QByteArray socketFolder(QString &why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && checkPrivateFolder(runtime).isEmpty())
        return runtime;
    const QByteArray own = NativePath::encode(QDir::tempPath()) + "/pagelark-" + QByteArray::number(geteuid());
    if (mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        why = QString::fromLocal8Bit(own) + QStringLiteral(": ") + systemReason(errno);
        return {};
    }
    const QString problem = checkPrivateFolder(own);
    if (!problem.isEmpty()) {
        why = QString::fromLocal8Bit(own) + QStringLiteral(": ") + problem;
        return {};
    }
    return own;
}

// The uid of the process at the other end of a connected local socket, or -1.
qint64 peerUid(int descriptor)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    return qint64(cred.uid);
}

int msLeft(const QDeadlineTimer &deadline)
{
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(SingleInstance::HandOverTimeoutMs)));
}

// Waits for the socket to be ready for the events; false when the deadline came first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    pollfd watched{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&watched, 1, msLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Runs the socket call again while it would block and the deadline allows; what it returned, or
// -1 with the reason.
template <typename Call>
ssize_t whenReady(int fd, short events, const QDeadlineTimer &deadline, QString &why, const Call &call)
{
    for (;;) {
        const ssize_t done = call();
        if (done >= 0)
            return done;
        const int code = errno;
        const bool wouldBlock = code == EAGAIN || code == EWOULDBLOCK;
        if (code == EINTR || (wouldBlock && waitFor(fd, events, deadline)))
            continue;
        why = wouldBlock ? QStringLiteral("it did not answer within %1 s").arg(SingleInstance::HandOverTimeoutMs / 1000)
                         : systemReason(code);
        return -1;
    }
}

bool sendAll(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline, QString &why)
{
    for (qint64 sent = 0; sent < bytes.size();) {
        const ssize_t written = whenReady(fd, POLLOUT, deadline, why, [&] {
            return ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        });
        if (written < 0)
            return false;
        sent += written;
    }
    return true;
}

bool readAnswer(int fd, const QDeadlineTimer &deadline, QString &why)
{
    char byte = 0;
    const ssize_t got = whenReady(fd, POLLIN, deadline, why, [&] { return ::recv(fd, &byte, 1, 0); });
    if (got == 0)
        why = QStringLiteral("it closed the connection without taking them");
    else if (got == 1 && byte != HandOverConnection::Answer)
        why = QStringLiteral("it gave an answer that is not ours");
    return got == 1 && byte == HandOverConnection::Answer;
}

enum class Sent { Taken, Retry, OtherUser };

// One try: connects, then sends the paths in parts, each answered by the reader once taken.
Sent sendOnce(const QByteArray &name, const QByteArray &message, const QDeadlineTimer &deadline, QString &why)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = systemReason(errno);
        return Sent::Retry;
    }
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    // A reader too busy to take connections fills its queue; connect() then waits for room, for
    // no longer than is left (a zero time would mean for ever).
    const int left = qMax(1, msLeft(deadline));
    const timeval wait{left / 1000, (left % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int code = errno;
        if (code == EAGAIN || code == EINTR)
            why = QStringLiteral("it took no connection within %1 s").arg(SingleInstance::HandOverTimeoutMs / 1000);
        else
            why = QStringLiteral("it is not listening (%1)").arg(systemReason(code));
        return Sent::Retry;
    }
    if (peerUid(fd) != qint64(geteuid()))
        return Sent::OtherUser;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (qint64 offset = 0;;) {
        const qint64 size = qMin(SingleInstance::MaxMessageBytes, message.size() - offset);
        const bool last = offset + size >= message.size();
        const char kind = last ? HandOverConnection::LastPart : HandOverConnection::MorePart;
        if (!sendAll(fd, HandOverConnection::partHeader(kind, size) + message.mid(offset, size), deadline, why) ||
            !readAnswer(fd, deadline, why))
            return Sent::Retry;
        if (last)
            return Sent::Taken;
        offset += size;
    }
}

} // namespace

SingleInstance::SingleInstance(const QString &appPath, QObject *parent) : QObject(parent)
{
    QString why;
    const QByteArray folder = socketFolder(why);
    if (folder.isEmpty()) {
        setProblem(why);
        return;
    }
    const QByteArray hash = QCryptographicHash::hash(appPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QByteArray name = folder + "/pagelark-" + hash;
    if (size_t(name.size()) >= sizeof(sockaddr_un::sun_path)) {
        setProblem(QString::fromLocal8Bit(name) + QStringLiteral(": the name is too long for a local socket"));
        return;
    }
    m_serverName = NativePath::decode(name);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a reader started after the lock is gone makes its own.
    stopListening();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::serverName() const
{
    return m_serverName;
}

QString SingleInstance::problem() const
{
    return m_problem;
}

void SingleInstance::setProblem(const QString &why)
{
    m_problem = QStringLiteral("pagelark: the hand-over to a running reader is off: ") + why;
}

void SingleInstance::refuse(const QString &why)
{
    m_problem = QStringLiteral("pagelark: the running reader did not take the books: ") + why;
}

SingleInstance::Role SingleInstance::start(const QStringList &paths)
{
    const QDeadlineTimer deadline(HandOverTimeoutMs);
    for (;;) {
        switch (handOver(paths, deadline)) {
        case Look::Handed:
            return Role::Handed;
        case Look::Refused:
            return Role::NotHanded;
        case Look::Unsafe:
            // The reader starts on its own; listen() says what it found at the socket's name.
            listen();
            return Role::Reader;
        case Look::NoReader:
            break;
        }
        if (listen() || !m_otherReader)
            return Role::Reader;
        // Another start became the reader between the look and the lock: the paths go to it.
        if (deadline.hasExpired()) {
            refuse(QStringLiteral("it did not start listening in time"));
            return Role::NotHanded;
        }
    }
}

bool SingleInstance::sendToRunning(const QStringList &paths)
{
    return handOver(paths, QDeadlineTimer(HandOverTimeoutMs)) == Look::Handed;
}

SingleInstance::Look SingleInstance::handOver(const QStringList &paths, const QDeadlineTimer &deadline)
{
    if (m_serverName.isEmpty())
        return Look::Unsafe;
    if (m_locked)
        return Look::NoReader; // this start is the reader
    const QByteArray name = NativePath::encode(m_serverName);
    const QByteArray message = HandOverConnection::encodePaths(paths);
    QString why;
    for (;;) {
        if (!checkSocketName())
            return Look::Unsafe;
        switch (lockOrLook(false)) {
        case Lock::Unusable:
            return Look::Unsafe;
        case Lock::Taken:
            return Look::NoReader;
        case Lock::Busy:
            break;
        }
        if (message.size() > MaxStartBytes) {
            refuse(QStringLiteral("the paths are too long to hand over (%1 bytes, at most %2)")
                       .arg(message.size())
                       .arg(MaxStartBytes));
            return Look::Refused;
        }
        switch (sendOnce(name, message, deadline, why)) {
        case Sent::Taken:
            return Look::Handed;
        case Sent::OtherUser:
            setProblem(m_serverName + QStringLiteral(" is served by another user"));
            return Look::Unsafe;
        case Sent::Retry:
            break;
        }
        if (deadline.hasExpired()) {
            refuse(why);
            return Look::Refused;
        }
        QThread::msleep(qMin(RetryPauseMs, msLeft(deadline)));
    }
}

bool SingleInstance::checkSocketName()
{
    struct stat st;
    if (lstat(NativePath::encode(m_serverName).constData(), &st) != 0)
        return true; // none yet
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        setProblem(m_serverName + QStringLiteral(" is not a socket of this user"));
        return false;
    }
    return true;
}

SingleInstance::Lock SingleInstance::lockOrLook(bool keep)
{
    const QByteArray name = NativePath::encode(m_serverName) + ".lock";
    if (m_lockFd < 0) {
        m_lockFd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (m_lockFd < 0) {
            setProblem(QString::fromLocal8Bit(name) + QStringLiteral(": ") + systemReason(errno));
            return Lock::Unusable;
        }
        struct stat st;
        if (fstat(m_lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            ::close(m_lockFd);
            m_lockFd = -1;
            setProblem(QString::fromLocal8Bit(name) + QStringLiteral(" is not a lock file of this user"));
            return Lock::Unusable;
        }
    }
    // The system drops the lock when its holder ends, however it ends.
    while (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Lock::Busy;
        if (errno != EINTR) {
            setProblem(QString::fromLocal8Bit(name) + QStringLiteral(": ") + systemReason(errno));
            return Lock::Unusable;
        }
    }
    if (keep)
        m_locked = true;
    else
        flock(m_lockFd, LOCK_UN);
    return Lock::Taken;
}

bool SingleInstance::listen()
{
    if (m_serverName.isEmpty())
        return false;
    if (m_server)
        return true;
    if (!m_locked) {
        const Lock lock = lockOrLook(true);
        m_otherReader = lock == Lock::Busy;
        if (lock != Lock::Taken)
            return false;
    }
    // A socket of ours left behind by a reader that ended is replaced (the lock says none runs);
    // anything else at that name (a folder, a file, another user's socket) is left alone and the
    // guard stays off.
    const QByteArray native = NativePath::encode(m_serverName);
    struct stat st;
    if (lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
            setProblem(m_serverName + QStringLiteral(" is taken by something that is not this user's socket"));
            return false;
        }
        unlink(native.constData());
    }
    // No socket options: the folder already keeps others out, and with options Qt binds elsewhere
    // and renames the socket over whatever has meanwhile appeared at the name.
    m_server = new QLocalServer(this);
    m_server->setMaxPendingConnections(MaxConnections);
    if (!m_server->listen(m_serverName)) {
        setProblem(m_serverName + QStringLiteral(": ") + m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
    return true;
}

void SingleInstance::stopListening()
{
    if (!m_server)
        return;
    // Closing removes the socket, and the connections still queued are closed unanswered.
    delete std::exchange(m_server, nullptr);
    const QList<HandOverConnection *> open = m_open;
    for (HandOverConnection *connection : open) {
        if (!connection->delivered())
            connection->drop();
    }
}

void SingleInstance::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        // At the cap the rest wait in the queue until a connection ends.
        if (m_open.size() >= MaxConnections && !dropOneIdle())
            return;
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (peerUid(int(socket->socketDescriptor())) != qint64(geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new HandOverConnection(socket, this);
        m_open << connection;
        connect(connection, &HandOverConnection::pathsReceived, this, &SingleInstance::pathsReceived);
        connect(connection, &HandOverConnection::finished, this, [this, connection] {
            m_open.removeOne(connection);
            connection->deleteLater();
            QMetaObject::invokeMethod(this, &SingleInstance::acceptPending, Qt::QueuedConnection);
        });
        connection->start();
    }
}

// Connections that sent nothing must not keep a sender out: the oldest of them makes room.
bool SingleInstance::dropOneIdle()
{
    const auto idle = std::find_if(m_open.cbegin(), m_open.cend(),
                                   [](const HandOverConnection *connection) { return !connection->heard(); });
    if (idle == m_open.cend())
        return false;
    (*idle)->drop();
    return true;
}
