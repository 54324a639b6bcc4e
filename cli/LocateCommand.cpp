#include "Commands.h"
#include "bookmarks/MarkRecord.h"
#include "text/BookDecoder.h"
#include "text/PageModel.h"
#include "text/PagePositions.h"

#include <cstdio>

namespace Commands {

// The page the bookmark store would restore for a position: pages are laid out with the default
// geometry, which is enough since wrapping counts bytes and never depends on the font.
int locate(const QStringList &arguments)
{
    QStringList args = arguments;
    BookEncoding encoding;
    if (!takeEncoding(args, encoding))
        return 1;
    if (args.size() != 2)
        return fail(QStringLiteral("usage: pagelark-cli locate FILE OFFSET/LINE [--encoding NAME]"));
    const QString &path = args[0];
    DecodedText text;
    if (loadTextFileAs(path, encodingFor(encoding, path), text) < 0)
        return fail(QStringLiteral("无法打开文件 ") + path);
    PageModel pages;
    pages.paginate(std::move(text), PageGeometry());
    // The position is taken as Mark.dat holds it: ASCII digits, "/" and digits.
    const int page = MarkRecord::posToPage(args[1].toLatin1(), PagePositions::starts(pages), pages.lastSourceLine());
    std::printf("%d\n", page);
    return std::fflush(stdout) == 0 ? 0 : fail(QStringLiteral("cannot write the output"));
}

} // namespace Commands
