// pagelark-export: the companion's export command, in a program of its own because drawing pages
// needs Qt Gui, fonts and the picture encoders, which the text commands start faster without.
// `pagelark-cli export ARGS` runs it as `pagelark-export ARGS`.
#include "Commands.h"
#include "platform/NativePath.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Drawing pages needs fonts, so export runs in a GUI application; it opens no window, so the
    // offscreen platform serves whether or not a display is there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's notes (a missing runtime folder and the like) are not the command's output:
    // a failure is the one line of fail().
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    QGuiApplication app(argc, argv);
    // From argv as the system's bytes, so a file name that is not UTF-8 names its file.
    return Commands::exportPages(NativePath::arguments(argc, argv));
}
