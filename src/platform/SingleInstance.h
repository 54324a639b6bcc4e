#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QStringList>

class HandOverConnection;
class QLocalServer;

// One reader per AppPath: two copies would overwrite each other's Mark.dat and histories, so a
// second start hands its paths to the running reader over a local socket and ends.
//
// The socket lives in a folder only the user can enter ($XDG_RUNTIME_DIR, or a 0700 folder of
// the user's own in the temporary folder, checked before use), and paths go only to a listener
// of the same user. When the name cannot be used safely, the reader starts on its own and
// problem() says why.
//
// The running reader holds a lock on a file beside the socket for as long as it lives, so a start
// tells a live reader (busy or closing) from a socket left behind by one that ended: only the
// latter is replaced. The reader answers every part of a start's paths once it has taken it; a
// start that gets no answer in time tries again and then gives up, never becoming a second reader.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // The longest part of a start's paths, and how long a sender may take between parts.
    static constexpr qint64 MaxMessageBytes = 1 << 20;
    static constexpr int MessageTimeoutMs = 3000;
    // The most a start may hand over in all: a few times what a command line holds.
    static constexpr qint64 MaxStartBytes = qint64(16) << 20;
    // How long a start keeps trying to hand its paths to a running reader that is busy.
    static constexpr int HandOverTimeoutMs = 5000;
    // Connections read at the same time; more wait until one ends or one that sent nothing
    // makes room.
    static constexpr int MaxConnections = 8;

    enum class Role {
        Handed,    // a running reader took the paths: this start ends
        NotHanded, // a reader runs but did not take them: this start ends with problem()
        Reader,    // no reader ran: this start is the reader (listening unless problem() says why not)
    };
    Q_ENUM(Role)

    explicit SingleInstance(const QString &appPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the paths to the reader running for this AppPath or, when none runs, becomes it.
    Role start(const QStringList &paths);

    // True when a reader already runs for this AppPath and took the paths. False when none runs,
    // and when one runs but did not take them in time (problem() then says why).
    bool sendToRunning(const QStringList &paths);
    // Starts answering later starts; false when another reader runs or the socket could not be made.
    bool listen();
    // Takes no more paths: the reader is going away. Senders not yet answered keep trying until it
    // has ended, and then one of them is the reader.
    void stopListening();
    // The socket's full path; empty when no safe folder was found.
    QString serverName() const;
    // Why the hand-over is not used (empty while it is): the guard is then off for this start.
    // After a start that was not handed over, why the running reader did not take the paths.
    QString problem() const;

signals:
    void pathsReceived(const QStringList &paths);

private:
    enum class Lock { Taken, Busy, Unusable };
    enum class Look { Handed, NoReader, Refused, Unsafe };

    Look handOver(const QStringList &paths, const QDeadlineTimer &deadline);
    Lock lockOrLook(bool keep);
    bool checkSocketName();
    void acceptPending();
    bool dropOneIdle();
    void setProblem(const QString &why);
    void refuse(const QString &why);

    QString m_serverName;
    QString m_problem;
    QLocalServer *m_server = nullptr;
    QList<HandOverConnection *> m_open;
    int m_lockFd = -1;
    bool m_locked = false;
    bool m_otherReader = false;
};
