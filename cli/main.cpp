#include "Commands.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
const char kUsage[] =
    "usage: pagelark-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  info FILE          encoding, digest, source lines, pages and characters of a book\n"
    "  text FILE          the decoded lines as code page 936 text, CR LF after each\n"
    "  layout FILE        one line per display line: page, index, source line, offset, bytes\n"
    "  locate FILE POS    0-based index of the page holding OFFSET/LINE, or -1\n"
    "  convert simplified|traditional   convert code page 936 text from stdin to stdout\n"
    "  export FILE --pages LIST --format jpeg|gif|png|bmp --dir DIR [--prefix P]\n"
    "  chapters FILE      one line per chapter heading: page, source line, title\n"
    "  search FILE TEXT   one line per place TEXT is found: page, source line, byte offset\n"
    "  --help             this text\n"
    "\n"
    "  info, text, layout and locate take --encoding NAME to decode the book in that encoding:\n"
    "  auto gbk gb18030 big5 utf-8 utf-16le utf-16be (auto, the default, recognises it)\n";

struct Command {
    const char *name;
    int (*run)(const QStringList &);
};

const Command kCommands[] = {
    {"info", Commands::info},       {"text", Commands::text},       {"layout", Commands::layout},
    {"locate", Commands::locate},   {"convert", Commands::convert}, {"export", Commands::exportPages},
    {"chapters", Commands::chapters}, {"search", Commands::search},
};
} // namespace

namespace Commands {
int fail(const QString &message)
{
    std::fprintf(stderr, "pagelark-cli: %s\n", message.toLocal8Bit().constData());
    return 1;
}
} // namespace Commands

int main(int argc, char *argv[])
{
    // Drawing pages needs fonts, so export runs in a GUI application; it opens no window, so the
    // offscreen platform serves whether or not a display is there.
    const bool drawsPages = argc > 1 && std::strcmp(argv[1], "export") == 0;
    if (drawsPages && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's notes (a missing runtime folder and the like) are not the command's output:
    // a failure is the one line of fail().
    if (drawsPages)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        });
    std::unique_ptr<QCoreApplication> app;
    if (drawsPages)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // From argv as the system's bytes, so a file name that is not UTF-8 names its file.
    const QStringList args = NativePath::arguments(argc, argv);
    if (args.isEmpty())
        return Commands::fail(QStringLiteral("no command given; try --help"));
    const QString name = args.first();
    if (name == u"--help" || name == u"-h" || name == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (const Command &c : kCommands) {
        if (name == QLatin1StringView(c.name))
            return c.run(args.mid(1));
    }
    return Commands::fail(QStringLiteral("unknown command: ") + name);
}
