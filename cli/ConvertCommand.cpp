/*
 * Converts standard input to the script named by the argument and writes it with CRLF line ends.
 * The converter is prepared before any input is read, so a loading failure ends the command at
 * once. The whole text stays in memory and output starts after conversion has succeeded, so a
 * failed conversion leaves standard output empty.
 */
#include "Commands.h"
#include "script/ScriptConverter.h"

#include <QByteArray>
#include <cstdio>

namespace {
QByteArray readAll(std::FILE *in)
{
    QByteArray data;
    char buffer[1 << 16];
    size_t n = 0;
    // Zero means end of input or a read error; the caller tells them apart with ferror.
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, qsizetype(n));
    return data;
}
} // namespace

namespace Commands {
int convert(const QStringList &args)
{
    if (args.size() != 1 || (args[0] != u"simplified" && args[0] != u"traditional"))
        return fail(QStringLiteral("usage: convert simplified|traditional"));
    const auto target =
        args[0] == u"simplified" ? ScriptConverter::Target::Simplified : ScriptConverter::Target::Traditional;
    const QString loadError = ScriptConverter::prepare(target);
    if (!loadError.isEmpty())
        return fail(QString(loadError).replace(u'\n', u' '));

    const QByteArray input = readAll(stdin);
    if (std::ferror(stdin))
        return fail(QStringLiteral("cannot read standard input"));
    // One call for the whole text: line breaks never join a phrase, so this equals converting line
    // by line, without the cost of a call per line.
    const QByteArray converted = ScriptConverter::convert(input, target);
    if (!ScriptConverter::lastError().isEmpty())
        return fail(QString(ScriptConverter::lastError()).replace(u'\n', u' '));

    QByteArray out;
    // Room for the added CRs when lines average 16 bytes or more; with shorter ones the buffer
    // just grows.
    out.reserve(converted.size() + converted.size() / 16);
    qsizetype start = 0;
    while (start < converted.size()) {
        qsizetype end = converted.indexOf('\n', start);
        const qsizetype next = end < 0 ? converted.size() : end + 1;
        // A last line without a line break still gets one: "a\nb" gives "a\r\nb\r\n", while empty
        // input gives nothing.
        if (end < 0)
            end = converted.size();
        qsizetype lineEnd = end;
        if (lineEnd > start && converted[lineEnd - 1] == '\r')
            --lineEnd;
        out.append(converted.constData() + start, lineEnd - start);
        out.append("\r\n", 2);
        start = next;
    }
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) || std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write standard output"));
    return 0;
}

} // namespace Commands
