#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString &appPath, QObject *parent)
    : QObject(parent)
{
    const QByteArray hash = QCryptographicHash::hash(appPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_serverName = QStringLiteral("pagelark-") + QString::fromLatin1(hash);
}

QString SingleInstance::serverName() const
{
    return m_serverName;
}

bool SingleInstance::sendToRunning(const QStringList &paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(500))
        return false;
    // One path per line; paths are sent as UTF-8 of their Qt form, which keeps undecodable bytes.
    socket.write(paths.join(u'\n').toUtf8() + '\n');
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left behind by a reader that crashed.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            auto finish = [this, socket] {
                QStringList paths;
                for (const QByteArray &line : socket->readAll().split('\n')) {
                    if (!line.isEmpty())
                        paths << QString::fromUtf8(line);
                }
                socket->deleteLater();
                emit pathsReceived(paths);
            };
            // The sender may have written and gone before we picked the connection up.
            if (socket->state() == QLocalSocket::UnconnectedState)
                finish();
            else
                connect(socket, &QLocalSocket::disconnected, socket, finish);
        }
    });
    return true;
}
