#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One reader per AppPath: two copies would overwrite each other's Mark.dat and histories, so a
// second start hands its paths to the running reader over a local socket and ends.
//
// The socket lives in a folder only the user can enter ($XDG_RUNTIME_DIR, or a 0700 folder of
// the user's own in the temporary folder, checked before use), and paths go only to a listener
// of the same user. When the name cannot be used safely, the reader starts on its own and
// problem() says why.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // The longest message taken, and how long a sender may take to send it.
    static constexpr qint64 MaxMessageBytes = 1 << 20;
    static constexpr int MessageTimeoutMs = 3000;
    // Connections read at the same time; more are closed at once.
    static constexpr int MaxConnections = 8;

    explicit SingleInstance(const QString &appPath, QObject *parent = nullptr);

    // True when a reader already runs for this AppPath and took the paths.
    bool sendToRunning(const QStringList &paths);
    // Starts answering later starts; false when the socket could not be made.
    bool listen();
    // The socket's full path; empty when no safe folder was found.
    QString serverName() const;
    // Why the hand-over is not used (empty while it is): the guard is then off for this start.
    QString problem() const;

signals:
    void pathsReceived(const QStringList &paths);

private:
    void accept(QLocalSocket *socket);
    void setProblem(const QString &why);

    QString m_serverName;
    QString m_problem;
    QLocalServer *m_server = nullptr;
    int m_connections = 0;
};
