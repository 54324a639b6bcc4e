/*
 * Settles the encoding a book is read in: takeEncoding removes the option from the arguments, and
 * encodingFor turns a remaining Auto into the choice kept for that file.
 */
#include "Commands.h"
#include "records/BookRecords.h"

namespace Commands {

bool takeEncoding(QStringList &args, BookEncoding &encoding)
{
    encoding = BookEncoding::Auto;
    const qsizetype at = args.indexOf(QStringLiteral("--encoding"));
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        fail(QStringLiteral("--encoding needs a name, one of: ") + BookEncodings::nameList());
        return false;
    }
    const std::optional<BookEncoding> chosen = BookEncodings::fromName(args[at + 1].toLatin1());
    if (!chosen || !args[at + 1].isSimpleText()) {
        fail(QStringLiteral("unknown encoding: ") + args[at + 1] + QStringLiteral("; one of: ") +
             BookEncodings::nameList());
        return false;
    }
    encoding = *chosen;
    // The option and its value both go, so callers can count what is left as file names. After a
    // failure args is unchanged.
    args.remove(at, 2);
    return true;
}

BookEncoding encodingFor(BookEncoding asked, const QString &path)
{
    if (asked != BookEncoding::Auto)
        return asked;
    return BookRecords().encodingChoiceForFile(path);
}

} // namespace Commands
