#include "library/ProgramLauncher.h"

#include <QProcess>

namespace ProgramLauncher {
namespace {
// Long enough for xdg-mime on a busy desktop, short enough that a hung helper cannot freeze the window.
constexpr int QueryTimeoutMs = 5000;

Hook &installedHook()
{
    static Hook hook;
    return hook;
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
    return QProcess::startDetached(program, args);
}

int run(const QString &program, const QStringList &args, QByteArray *stdoutText)
{
    if (stdoutText)
        stdoutText->clear();
    if (program.isEmpty())
        return -1;
    if (installedHook())
        return installedHook()(Launch{program, args, false}, stdoutText);

    QProcess process;
    // An unread error pipe could fill up and stall the query.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(QueryTimeoutMs))
        return -1;
    if (!process.waitForFinished(QueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (stdoutText)
        *stdoutText = process.readAllStandardOutput();
    return process.exitCode();
}

} // namespace ProgramLauncher
