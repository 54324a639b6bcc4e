/*
 * Collects the paths a later start sends over a local socket and gives them on in one signal.
 * Bytes go from the socket into m_buffer, complete parts move on into m_paths, and the last part
 * turns m_paths into a list. Delivery, timeout, bad input and a lost connection all end in finish.
 * Receivers must be connected before start, which may read and emit at once.
 */
#include "platform/HandOverConnection.h"

#include "platform/NativePath.h"
#include "platform/SingleInstance.h"

#include <QLocalSocket>
#include <QtEndian>
#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>

QByteArray HandOverConnection::encodePaths(const QStringList &paths)
{
    QByteArray bytes;
    for (const QString &path : paths)
        bytes += NativePath::encode(path) + '\0';
    return bytes;
}

QStringList HandOverConnection::decodePaths(const QByteArray &bytes)
{
    QStringList paths;
    for (const QByteArray &path : bytes.split('\0')) {
        // The NUL after the last path leaves an empty piece at the end of the split, which is
        // skipped here.
        if (!path.isEmpty())
            paths << NativePath::decode(path);
    }
    return paths;
}

QByteArray HandOverConnection::partHeader(char kind, qint64 size)
{
    QByteArray header(HeaderBytes, kind);
    // The kind fills the whole header first, then the length overwrites the last four bytes: 258
    // gives the kind and 00 00 01 02.
    qToBigEndian(quint32(size), header.data() + 1);
    return header;
}

HandOverConnection::HandOverConnection(QLocalSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
}

void HandOverConnection::start()
{
    // Reading stops while a whole part waits to be taken: a sender cannot pile up more.
    m_socket->setReadBufferSize(HeaderBytes + SingleInstance::MaxMessageBytes);
    m_timer.setSingleShot(true);
    m_timer.setInterval(SingleInstance::MessageTimeoutMs);
    // A sender that neither finishes nor goes away is dropped.
    connect(&m_timer, &QTimer::timeout, this, &HandOverConnection::drop);
    connect(m_socket, &QLocalSocket::readyRead, this, &HandOverConnection::readParts);
    connect(m_socket, &QLocalSocket::disconnected, this, &HandOverConnection::finish);
    m_timer.start();
    // Data or the disconnect may have come before the signals were connected, so both are checked
    // by hand.
    readParts();
    if (m_socket->state() == QLocalSocket::UnconnectedState)
        finish();
}

bool HandOverConnection::heard() const
{
    if (m_heard || m_socket->bytesAvailable() > 0)
        return true;
    int waiting = 0;
    const int fd = int(m_socket->socketDescriptor());
    return fd >= 0 && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

bool HandOverConnection::delivered() const
{
    return m_delivered;
}

void HandOverConnection::drop()
{
    if (m_finished)
        return;
    // The abort can itself bring finish in through the disconnected signal; the guard there makes
    // the second call harmless.
    m_socket->abort();
    finish();
}

void HandOverConnection::readParts()
{
    if (m_delivered || m_finished)
        return;
    const QByteArray bytes = m_socket->readAll();
    m_heard = m_heard || !bytes.isEmpty();
    m_buffer += bytes;
    while (m_buffer.size() >= HeaderBytes) {
        const char kind = m_buffer.at(0);
        const qint64 size = qFromBigEndian<quint32>(m_buffer.constData() + 1);
        // The length is judged from the header alone, before any wait for the body.
        if ((kind != MorePart && kind != LastPart) || size > SingleInstance::MaxMessageBytes) {
            drop();
            return;
        }
        if (m_buffer.size() < HeaderBytes + size)
            return;
        m_paths.append(m_buffer.constData() + HeaderBytes, size);
        m_buffer.remove(0, HeaderBytes + size);
        // Parts that each keep within their own limit can still add up to too much.
        if (m_paths.size() > SingleInstance::MaxStartBytes) {
            drop();
            return;
        }
        if (kind == MorePart) {
            answer();
            // Each part taken gives the sender a fresh time limit for the next one.
            m_timer.start();
            continue;
        }
        // A sender that stopped waiting has told its user the books were not taken: they are not.
        if (!senderWaits()) {
            drop();
            return;
        }
        // Set before the signal goes out, so a receiver that runs the event loop cannot bring
        // readParts back into this work.
        m_delivered = true;
        const QStringList paths = decodePaths(m_paths);
        m_paths.clear();
        m_buffer.clear();
        emit pathsReceived(paths);
        answer();
        m_socket->disconnectFromServer();
        return;
    }
}

void HandOverConnection::answer()
{
    m_socket->write(&Answer, 1);
    m_socket->flush();
}

bool HandOverConnection::senderWaits() const
{
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0 || m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    // An end of stream already there means the sender has closed its side.
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // A pending byte and an empty queue both count as waiting; the peek leaves the byte unread.
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

void HandOverConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    emit finished();
}
