#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// The one way the reader starts other programs: always an argument list, never a shell command line,
// so a path with spaces, quotes or ";" reaches the program as exactly one argument.
namespace ProgramLauncher {

// Starts the program without waiting for it; true when it could be started.
bool startDetached(const QString &program, const QStringList &args);

// Starts the program without waiting for it, as startDetached, and calls ended with its exit code
// (-1 for a crash) on the thread of context once it has ended, unless context is gone by then.
// Gives the system's reason when it could not be started, else an empty text.
QString startWatched(const QString &program, const QStringList &args, QObject *context,
                     std::function<void(int exitCode)> ended);

// Runs a short query and waits for it (a few seconds at most); gives the exit code, or -1 when the
// program could not start, crashed or did not finish in time. Standard output goes to stdoutText.
int run(const QString &program, const QStringList &args, QByteArray *stdoutText = nullptr);

// Test seam: while a hook is set nothing is started; the hook answers instead. For a detached start
// its result 0 means "started"; for a watched start it is the exit code (-1: not started; the end is
// reported on the next turn of the event loop); for run it is the exit code, and it may fill stdoutText (may be null).
struct Launch
{
    QString program;
    QStringList args;
    bool detached = false;
};
using Hook = std::function<int(const Launch &launch, QByteArray *stdoutText)>;
void setHook(Hook hook);

} // namespace ProgramLauncher
