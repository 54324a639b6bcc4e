#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One reader per AppPath: two copies would overwrite each other's Mark.dat and histories, so a
// second start hands its paths to the running reader over a local socket and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &appPath, QObject *parent = nullptr);

    // True when a reader already runs for this AppPath and took the paths.
    bool sendToRunning(const QStringList &paths);
    // Starts answering later starts; false when the socket could not be made.
    bool listen();
    QString serverName() const;

signals:
    void pathsReceived(const QStringList &paths);

private:
    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
