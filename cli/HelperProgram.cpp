/*
 * Hands a command to another program whose path is relative to this executable. On Unix the
 * process replaces itself with that program, so run() returns only when something failed.
 * Elsewhere it starts a child on the same streams, waits for it and returns its exit code. Either
 * way PAGELARK_HOME carries the settings folder across.
 */
#include "HelperProgram.h"

#include "Commands.h"
#include "platform/AppPaths.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>
#else
#include <QProcess>
#endif

namespace HelperProgram {

int run(const char *relativePath, int argc, char *argv[])
{
    const QString program =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' + QString::fromUtf8(relativePath));
    // The folder this companion reads Options.ini from, which the helper, living elsewhere, would
    // not find by itself.
    const QString home = AppPaths::appPath();
#ifdef Q_OS_UNIX
    if (!qputenv("PAGELARK_HOME", NativePath::encode(home)))
        return Commands::fail(QStringLiteral("cannot pass the settings folder to %1").arg(program));
    // Kept in a local because args points into its buffer until execv.
    QByteArray path = NativePath::encode(program);
    // The path serves as argv[0] and a null pointer ends the list: arguments a and b give {path,
    // a, b, null}.
    std::vector<char *> args{path.data()};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    ::execv(path.constData(), args.data());
    // Read at once, before building the message can change errno.
    const int error = errno;
    return Commands::fail(
        QStringLiteral("cannot run %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error))));
#else
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PAGELARK_HOME"), home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, args);
    if (!process.waitForStarted(-1))
        return Commands::fail(QStringLiteral("cannot run %1: %2").arg(program, process.errorString()));
    // Without -1 the wait would give up after 30 seconds.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return Commands::fail(QStringLiteral("%1 ended abnormally").arg(program));
    return process.exitCode();
#endif
}

} // namespace HelperProgram
