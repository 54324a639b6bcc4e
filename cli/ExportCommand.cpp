/*
 * Saves chosen pages of a book as picture files. The text is decoded, paginated with the look from
 * the options file and shown in the script kept for the book; ExportRun then works through two
 * hooks, one drawing a page, the other writing it and printing its path. The page list can be read
 * only after pagination, since it is checked against the page count. The list, folder and prefix
 * must all pass before the run starts.
 */
#include "Commands.h"
#include "export/ExportNaming.h"
#include "export/ExportRun.h"
#include "export/PagePicture.h"
#include "export/PageRangeList.h"
#include "export/PictureWriter.h"
#include "export/SaveInputCheck.h"
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "reader/PageLook.h"
#include "reader/ShownText.h"
#include "records/BookRecords.h"
#include "script/PageScript.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"
#include "text/BookDecoder.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

const char kUsage[] = "usage: pagelark-cli export FILE --pages LIST --format jpeg|gif|png|bmp --dir DIR [--prefix P]";

struct Arguments
{
    QString file;
    QString pages;
    QString format;
    QString dir;
    // Unset means the prefix comes from the book's file name; an empty value given by the user is
    // kept as empty.
    std::optional<QString> prefix;
};

std::optional<Arguments> parse(const QStringList &args, QString &error)
{
    Arguments a;
    // Tells a missing --pages from an empty one: the first is a usage error here, the second is
    // left to PageRangeList.
    bool havePages = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg.startsWith(u"--")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like, so "--prefix --x" gives the
            // prefix "--x". When an option is repeated, the last value wins.
            const QString value = args[++i];
            if (arg == u"--pages") {
                a.pages = value;
                havePages = true;
            } else if (arg == u"--format")
                a.format = value;
            else if (arg == u"--dir")
                a.dir = value;
            else if (arg == u"--prefix")
                a.prefix = value;
            else {
                error = QStringLiteral("unknown option ") + arg;
                return std::nullopt;
            }
        } else if (a.file.isEmpty()) {
            a.file = arg;
        } else {
            error = QString::fromLatin1(kUsage);
            return std::nullopt;
        }
    }
    if (a.file.isEmpty() || !havePages || a.format.isEmpty() || a.dir.isEmpty()) {
        error = QString::fromLatin1(kUsage);
        return std::nullopt;
    }
    return a;
}

std::optional<PictureFormat> formatOf(const QString &name)
{
    // Case does not matter: "PNG" and "Jpg" are accepted.
    const QString n = name.toLower();
    if (n == u"jpeg" || n == u"jpg")
        return PictureFormat::Jpeg;
    if (n == u"gif")
        return PictureFormat::Gif;
    if (n == u"png")
        return PictureFormat::Png;
    if (n == u"bmp")
        return PictureFormat::Bmp;
    return std::nullopt;
}

// The look the reader window starts with, in the day colours the settings keep.
PageLook loadPageLook()
{
    Options o = readOptions(IniFile(AppPaths::optionsFile()));
    // Changed in this copy alone; the options file keeps its night setting.
    o.NightPaper = false;
    PageLook look;
    look.load(o);
    return look;
}

void printLine(const QString &text)
{
    // UTF-8 whatever the locale, unlike the messages of fail. Flushing after each line lets a
    // program reading the output see a path as soon as its picture is saved.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

namespace Commands {

int exportPages(const QStringList &args)
{
    QString error;
    const std::optional<Arguments> a = parse(args, error);
    if (!a)
        return fail(error);
    const std::optional<PictureFormat> format = formatOf(a->format);
    if (!format)
        return fail(QStringLiteral("unknown format %1 (jpeg, gif, png or bmp)").arg(a->format));

    DecodedText text;
    if (loadTextFileAs(a->file, encodingFor(BookEncoding::Auto, a->file), text) < 0)
        return fail(QStringLiteral("无法打开文件 ") + a->file);
    // Done before the look is loaded and the pages are laid out, so the substitutes are in place
    // when the font is first used.
    FontSupport::registerSongSubstitutes();
    PageLook look = loadPageLook();
    look.sheet().BookName = QFileInfo(a->file).fileName();
    PageModel pages;
    // The text is moved into the model and must not be used after this.
    pages.paginate(std::move(text), look.geometry());
    // Drawn in the script the reader shows the book in, as its save-as-pictures dialog draws it.
    PageScript script;
    ShownText shown(pages);
    // Both callbacks hold script by reference; it is declared before shown and so outlives it.
    // They are set before pagesReplaced hands over the book's script.
    shown.setConversion(
        [&script](PageModel &model, int page) { script.convertPageScript(model, page); },
        [&script](const QList<QByteArray> &texts, int mark) { return script.convertTexts(texts, mark); });
    shown.pagesReplaced(ShownText::fromName(BookRecords().scriptChoiceForFile(a->file)));

    QList<int> chosen;
    // On failure the parser has put its message in error, which is passed on as it is.
    if (!PageRangeList::parse(a->pages, pages.pageCount(), chosen, error))
        return fail(error);
    ExportRun::Request request;
    request.folder = a->dir;
    request.prefix = a->prefix ? *a->prefix : ExportNaming::nameBeforeDot(QFileInfo(a->file).fileName());
    request.format = *format;
    for (int n : chosen)
        request.rows << ExportNaming::pageRowText(n, pages.pageCount());
    // The folder is checked as the user typed it; the trailing separator is added only afterwards.
    const QString problem = SaveInputCheck::firstProblem(int(request.rows.size()), request.folder, request.prefix);
    if (!problem.isEmpty())
        return fail(problem);
    request.folder = AppPaths::withTrailingSeparator(request.folder);

    ExportRun::Hooks hooks;
    // Borrows shown and look, which must stay alive until the run has returned.
    hooks.draw = [&](int page) { return PagePicture::draw(shown, page, look.sheet(), look.font(), look.smooth()); };
    hooks.write = [](const QImage &image, PictureFormat f, const QString &path) {
        const QString failed = PictureWriter::save(image, f, path);
        // An empty string means the picture was saved, so a path is printed only for a file that
        // was written.
        if (failed.isEmpty())
            printLine(path);
        return failed;
    };
    const ExportRun::Result result = ExportRun::run(request, hooks);
    // Line breaks become spaces to keep the failure on one line. Paths printed before it remain on
    // standard output, so a failed run can still have listed some pictures.
    if (!result.ok())
        return fail(QString(result.error).replace(u'\n', u' ').replace(u'\r', u' '));
    return 0;
}

} // namespace Commands
