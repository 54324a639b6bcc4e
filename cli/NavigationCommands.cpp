#include "Commands.h"
#include "navigation/ChapterDetector.h"
#include "navigation/ChapterRules.h"
#include "navigation/PagePlace.h"
#include "navigation/TextSearch.h"
#include "platform/AppPaths.h"
#include "text/BookDecoder.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <QByteArray>
#include <cstdio>
#include <utility>

namespace {

// The pages of the book at path, laid out with the default text font (wrapping counts bytes, so the
// pages are the reader's); false when the book cannot be opened.
bool openBook(const QString &path, PageModel &pages)
{
    DecodedText text;
    if (loadTextFileAs(path, Commands::encodingFor(BookEncoding::Auto, path), text) < 0)
        return false;
    pages.paginate(std::move(text), PageGeometry{});
    return true;
}

bool write(const QByteArray &out)
{
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) &&
           std::fflush(stdout) == 0;
}

} // namespace

namespace Commands {

int chapters(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: pagelark-cli chapters FILE"));
    PageModel pages;
    if (!openBook(args.first(), pages))
        return fail(QStringLiteral("无法打开文件 ") + args.first());
    // The reader's rules when its program folder holds them; the defaults otherwise.
    const QStringList rules = ChapterRules::parse(ChapterRules::read(AppPaths::chapterRulesFile()));
    const ChapterDetector detector(rules);
    for (const QString &bad : detector.invalidRules())
        std::fprintf(stderr, "pagelark-cli: rule skipped: %s\n", bad.toLocal8Bit().constData());
    QByteArray out;
    for (const Chapter &c : detector.detect(pages.text())) {
        out += QByteArray::number(PagePlace::pageOf(pages, c.sourceLine) + 1) + '\t' +
               QByteArray::number(c.sourceLine) + '\t' + c.title.toUtf8() + '\n';
    }
    return write(out) ? 0 : fail(QStringLiteral("cannot write the output"));
}

int search(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: pagelark-cli search FILE TEXT"));
    PageModel pages;
    if (!openBook(args.first(), pages))
        return fail(QStringLiteral("无法打开文件 ") + args.first());
    // Each hit is written as it is found: a single letter finds a hundred million in a large book.
    QByteArray out;
    bool written = true;
    if (const std::optional<SearchPattern> pattern = SearchPattern::fromText(args.at(1))) {
        TextSearch::forEach(pages.text(), {*pattern}, [&](const TextHit &hit) {
            out += QByteArray::number(PagePlace::pageOf(pages, hit.sourceLine, hit.offset) + 1) + '\t' +
                   QByteArray::number(hit.sourceLine) + '\t' + QByteArray::number(hit.offset) + '\n';
            if (out.size() >= (1 << 16))
                written = write(std::exchange(out, QByteArray()));
            return written;
        });
    }
    return written && write(out) ? 0 : fail(QStringLiteral("cannot write the output"));
}

} // namespace Commands
