// pagelark-speak: the companion's speak command, in a program of its own because the voice and the
// sound-file libraries cost every text command their loading. `pagelark-cli speak ARGS` runs it as
// `pagelark-speak ARGS`.
#include "Commands.h"
#include "platform/NativePath.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // From argv as the system's bytes, so a file name that is not UTF-8 names its file.
    return Commands::speak(NativePath::arguments(argc, argv));
}
