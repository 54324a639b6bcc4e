#include "platform/SingleInstance.h"

#include "platform/NativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
qint64 peerUid(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    return qint64(cred.uid);
}

// Paths travel as the system's bytes, each ended by NUL: the one byte no path holds.
QByteArray encodeMessage(const QStringList &paths)
{
    QByteArray message;
    for (const QString &path : paths)
        message += NativePath::encode(path) + '\0';
    return message;
}

QStringList decodeMessage(const QByteArray &message)
{
    QStringList paths;
    for (const QByteArray &bytes : message.split('\0')) {
        if (!bytes.isEmpty())
            paths << NativePath::decode(bytes);
    }
    return paths;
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
    m_serverName = NativePath::decode(folder) + QStringLiteral("/pagelark-") + QString::fromLatin1(hash);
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

bool SingleInstance::sendToRunning(const QStringList &paths)
{
    if (m_serverName.isEmpty())
        return false;
    struct stat st;
    if (lstat(NativePath::encode(m_serverName).constData(), &st) != 0)
        return false; // nobody listens
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        setProblem(m_serverName + QStringLiteral(" is not a socket of this user"));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(500))
        return false; // left behind by a reader that ended; listen() replaces it
    if (peerUid(socket) != qint64(geteuid())) {
        socket.abort();
        setProblem(m_serverName + QStringLiteral(" is served by another user"));
        return false;
    }
    const QByteArray message = encodeMessage(paths);
    if (message.size() > MaxMessageBytes) {
        socket.abort();
        setProblem(QStringLiteral("the paths are too long to hand over"));
        return false;
    }
    socket.write(message);
    const bool sent = socket.waitForBytesWritten(MessageTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

bool SingleInstance::listen()
{
    if (m_serverName.isEmpty())
        return false;
    // A socket of ours left behind by a reader that ended is replaced; anything else at that name
    // (a folder, a file, another user's socket) is left alone and the guard stays off.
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
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket *socket)
{
    if (m_connections >= MaxConnections || peerUid(*socket) != qint64(geteuid())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_connections;
    struct Pending
    {
        QByteArray bytes;
        bool done = false;
    };
    const auto pending = std::make_shared<Pending>();
    const auto finish = [this, socket, pending](bool deliver) {
        if (pending->done)
            return;
        pending->done = true;
        --m_connections;
        const QStringList paths = deliver ? decodeMessage(pending->bytes) : QStringList();
        pending->bytes.clear();
        socket->abort();
        socket->deleteLater();
        if (deliver)
            emit pathsReceived(paths);
    };
    const auto readSome = [socket, pending, finish] {
        if (pending->done)
            return;
        pending->bytes.append(socket->readAll());
        // An oversized message is dropped whole rather than held.
        if (pending->bytes.size() > MaxMessageBytes)
            finish(false);
    };
    // A sender that neither finishes nor goes away is dropped.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [finish] { finish(false); });
    connect(socket, &QLocalSocket::readyRead, socket, readSome);
    connect(socket, &QLocalSocket::disconnected, socket, [readSome, finish] {
        readSome();
        finish(true);
    });
    timer->start(MessageTimeoutMs);
    // The sender may have written and gone before the connection was picked up.
    readSome();
    if (socket->state() == QLocalSocket::UnconnectedState)
        finish(true);
}
