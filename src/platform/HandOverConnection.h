#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QLocalSocket;

// The running reader's side of one later start's connection. The start sends its paths in parts,
// each a header (a kind byte and a big-endian 32-bit length) and that many bytes of paths; the
// reader answers each part with one byte once it has taken it, the last one once the whole start's
// paths have been given on, so a sender that got every answer knows its books arrived.
class HandOverConnection final : public QObject
{
    Q_OBJECT
public:
    static constexpr char MorePart = 'm';
    static constexpr char LastPart = 'e';
    static constexpr char Answer = '+';
    static constexpr int HeaderBytes = 5;

    // Paths travel as the system's bytes, each ended by NUL: the one byte no path holds.
    static QByteArray encodePaths(const QStringList &paths);
    static QStringList decodePaths(const QByteArray &bytes);
    static QByteArray partHeader(char kind, qint64 size);

    // Takes the socket; nothing is read before start().
    explicit HandOverConnection(QLocalSocket *socket, QObject *parent = nullptr);

    void start();
    // True once the sender has sent anything, read or still waiting in the system.
    bool heard() const;
    // Closes without taking what came; the sender, unanswered, knows.
    void drop();
    // True once the whole start's paths were given on: only the answer is still on its way.
    bool delivered() const;

signals:
    void pathsReceived(const QStringList &paths);
    // Emitted once, when the connection is over, taken or not.
    void finished();

private:
    void readParts();
    void answer();
    bool senderWaits() const;
    void finish();

    QLocalSocket *m_socket;
    QTimer m_timer;
    QByteArray m_buffer;
    QByteArray m_paths;
    bool m_heard = false;
    bool m_delivered = false;
    bool m_finished = false;
};
