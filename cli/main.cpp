#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
    "  --help             this text\n";

int fail(const QByteArray &message)
{
    std::fprintf(stderr, "pagelark-cli: %s\n", message.constData());
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return fail("no command given; try --help");
    const QString command = args.first();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return fail("unknown command: " + command.toLocal8Bit());
}
