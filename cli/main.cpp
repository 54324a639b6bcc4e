/*
 * Runs the command named by the first argument and returns its exit code. The names export and
 * speak are recognised in the raw argv and handed to helper programs. Otherwise the arguments are
 * decoded, help and version are answered here, and the remaining names are looked up in kCommands.
 * A missing or unknown name ends in Commands::fail.
 */
#include "Commands.h"
#include "HelperProgram.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {
// Written by hand, apart from the table: a command added to or changed in kCommands needs its line
// here too.
const char kUsage[] = "usage: pagelark-cli COMMAND [ARGS]\n"
                      "\n"
                      "commands:\n"
                      "  info FILE          encoding, digest, source lines, pages and characters of a book\n"
                      "  text FILE          the decoded lines as code page 936 text, CR LF after each\n"
                      "  layout FILE        one line per display line: page, index, source line, offset, bytes\n"
                      "                     (--width COLUMNS cuts lines at another width than 80,\n"
                      "                     --avoid-punct keeps closing marks off line starts, opening marks off ends)\n"
                      "  locate FILE POS    0-based index of the page holding OFFSET/LINE, or -1\n"
                      "  convert simplified|traditional   convert code page 936 text from stdin to stdout\n"
                      "  export FILE --pages LIST --format jpeg|gif|png|bmp --dir DIR [--prefix P]\n"
                      "  chapters FILE      one line per chapter heading: page, source line, title\n"
                      "  search FILE TEXT   one line per place TEXT is found: page, source line, byte offset\n"
                      "  speak FILE --pages LIST | --chapter N --out FILE.wav|FILE.ogg [--voice ID]\n"
                      "                     the pages or the chapter read aloud into a sound file\n"
                      "  --help             this text\n"
                      "  --version          the version of pagelark-cli\n"
                      "\n"
                      "  info, text, layout and locate take --encoding NAME to decode the book in that encoding:\n"
                      "  auto gbk gb18030 big5 utf-8 utf-16le utf-16be (auto, the default, recognises it)\n";

// A command's name as typed, and the function that receives the arguments after it and returns the
// exit code.
struct Command
{
    const char *name;
    int (*run)(const QStringList &);
};

// export and speak have no row because main() hands them over before this table is searched.
const Command kCommands[] = {
    {"info", Commands::info},     {"text", Commands::text},       {"layout", Commands::layout},
    {"locate", Commands::locate}, {"convert", Commands::convert}, {"chapters", Commands::chapters},
    {"search", Commands::search},
};
} // namespace

int main(int argc, char *argv[])
{
    // Created first because HelperProgram::run asks it for the folder of this executable.
    QCoreApplication app(argc, argv);
    // Skips the program's name and the command: "pagelark-cli export a.txt --pages 1" has argc 5
    // and passes on three arguments, still as raw bytes.
    if (argc > 1 && std::strcmp(argv[1], "export") == 0)
        return HelperProgram::run(PAGELARK_EXPORT_PROGRAM, argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "speak") == 0)
        return HelperProgram::run(PAGELARK_SPEAK_PROGRAM, argc - 2, argv + 2);
    // From argv as the system's bytes, so a file name that is not UTF-8 names its file.
    const QStringList args = NativePath::arguments(argc, argv);
    // The list starts at the command, without the program's name, so it is empty when nothing was
    // typed.
    if (args.isEmpty())
        return Commands::fail(QStringLiteral("no command given; try --help"));
    const QString name = args.first();
    // Tested ahead of the table, so a row named help would never be reached.
    if (name == u"--help" || name == u"-h" || name == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (name == u"--version") {
        std::fputs("pagelark-cli " PAGELARK_VERSION_TEXT "\n", stdout);
        return 0;
    }
    // The name must match exactly, case included; the function gets the list without it.
    for (const Command &c : kCommands) {
        if (name == QLatin1StringView(c.name))
            return c.run(args.mid(1));
    }
    return Commands::fail(QStringLiteral("unknown command: ") + name);
}
