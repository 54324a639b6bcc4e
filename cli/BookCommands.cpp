#include "Commands.h"
#include "records/BookRecords.h"
#include "text/BookDecoder.h"
#include "text/BookFigures.h"
#include "text/BookLoader.h"
#include "text/FileDigest.h"
#include "text/PageModel.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace {

// The companion lays out with the default text font; wrapping counts bytes, so the page size
// never changes which line lands on which page.
const PageGeometry kDefaultGeometry;

// The failure for a book LoadTextFile gave code for.
int cannotOpen(const QString &path, int code = EncodingUnreadable)
{
    if (code == EncodingTooLarge)
        return Commands::fail(QStringLiteral("内存不足，无法打开文件 ") + path);
    return Commands::fail(QStringLiteral("无法打开文件 ") + path);
}

// "--width N" (columns, 2 to 1000) and "--avoid-punct", taken out of args into geometry's rules.
bool takeWrapRules(QStringList &args, PageGeometry &geometry)
{
    geometry.wrap.avoidPunct = args.removeAll(QStringLiteral("--avoid-punct")) > 0;
    const qsizetype at = args.indexOf(QStringLiteral("--width"));
    if (at < 0)
        return true;
    bool ok = false;
    const int width = at + 1 < args.size() ? args[at + 1].toInt(&ok) : 0;
    if (!ok || width < 2 || width > 1000) {
        Commands::fail(QStringLiteral("--width needs a number of columns from 2 to 1000"));
        return false;
    }
    geometry.wrap.width = width;
    args.remove(at, 2);
    return true;
}

// One file and, optionally, "--encoding NAME"; the encoding is taken out of args.
bool oneFile(QStringList &args, const char *usage, BookEncoding &encoding)
{
    if (!Commands::takeEncoding(args, encoding))
        return false;
    if (args.size() == 1)
        return true;
    Commands::fail(QStringLiteral("usage: pagelark-cli ") + QLatin1StringView(usage));
    return false;
}

// Output in large blocks: a book's layout is millions of short lines.
class Out
{
public:
    ~Out()
    {
        flush();
    }
    void put(QByteArrayView bytes)
    {
        m_buf.append(bytes);
        if (m_buf.size() >= (1 << 20))
            flush();
    }
    void putNumber(qint64 n)
    {
        put(QByteArray::number(n));
    }
    bool flush()
    {
        const bool ok = std::fwrite(m_buf.constData(), 1, size_t(m_buf.size()), stdout) == size_t(m_buf.size());
        m_buf.clear();
        return ok && std::fflush(stdout) == 0;
    }

private:
    QByteArray m_buf;
};

int printFigures(const BookFigures &figures)
{
    Out out;
    out.put("encoding: ");
    out.putNumber(figures.encoding);
    out.put("\ndigest: ");
    out.put(figures.digest.toLatin1());
    out.put("\nlines: ");
    out.putNumber(figures.sourceLines);
    out.put("\npages: ");
    out.putNumber(figures.pages);
    out.put("\nchars: ");
    out.putNumber(figures.chars);
    out.put("\n");
    return out.flush() ? 0 : Commands::fail(QStringLiteral("cannot write the output"));
}

} // namespace

namespace Commands {

int info(const QStringList &arguments)
{
    QStringList args = arguments;
    BookEncoding encoding;
    if (!oneFile(args, "info FILE [--encoding NAME]", encoding))
        return 1;
    const QString path = args.first();
    BookFigures figures;
    const BookRecords kept;
    if (encoding == BookEncoding::Auto) {
        switch (StreamedFigures::count(path, figures)) {
        case StreamedFigures::Outcome::Counted:
            // The reader's choice for the book, found by the digest just made, wins over the guess.
            encoding = kept.encodingChoice(figures.digest);
            if (encoding == BookEncoding::Auto)
                return printFigures(figures);
            break;
        case StreamedFigures::Outcome::Unreadable:
            return cannotOpen(path);
        case StreamedFigures::Outcome::Whole:
            break;
        }
    }
    // Opened as the reader opens it: a converted book is converted where it lies, in the memory it
    // was read into, while its digest is made on the second core.
    BookLoadRequest request;
    request.path = path;
    request.geometry = kDefaultGeometry;
    if (encoding != BookEncoding::Auto)
        request.encoding = encoding;
    request.keptEncoding = [kept](QByteArrayView identity) {
        return kept.encodingChoice(QString::fromLatin1(identity));
    };
    BookLoader loader(std::move(request));
    loader.start();
    loader.waitForFinished();
    const LoadedBook loaded = loader.takeResult();
    switch (loaded.outcome) {
    case LoadedBook::Outcome::Opened:
        break;
    case LoadedBook::Outcome::TooLarge:
        return cannotOpen(path, EncodingTooLarge);
    default:
        return cannotOpen(path, EncodingUnreadable);
    }
    const PageModel &pages = loaded.pages;
    figures.digest = loaded.digest;
    figures.encoding = loaded.encodingCode;
    figures.sourceLines = pages.sourceLineCount();
    figures.pages = pages.pageCount();
    figures.chars = pages.totalChars();
    return printFigures(figures);
}

int text(const QStringList &arguments)
{
    QStringList args = arguments;
    BookEncoding encoding;
    if (!oneFile(args, "text FILE [--encoding NAME]", encoding))
        return 1;
    DecodedText text;
    if (const int code = loadTextFileAs(args.first(), encodingFor(encoding, args.first()), text); code < 0)
        return cannotOpen(args.first(), code);
    Out out;
    for (int k = 0; k < text.lineCount(); ++k) {
        out.put(text.line(k));
        out.put("\r\n");
    }
    return out.flush() ? 0 : fail(QStringLiteral("cannot write the output"));
}

int layout(const QStringList &arguments)
{
    QStringList args = arguments;
    BookEncoding encoding;
    PageGeometry geometry;
    if (!takeWrapRules(args, geometry) ||
        !oneFile(args, "layout FILE [--encoding NAME] [--width COLUMNS] [--avoid-punct]", encoding))
        return 1;
    DecodedText text;
    DisplayLines displayLines(geometry.wrap, PageModel::LinesPerPage);
    if (const int code = loadTextFileAs(args.first(), encodingFor(encoding, args.first()), text, &displayLines);
        code < 0)
        return cannotOpen(args.first(), code);
    PageModel pages;
    pages.paginate(std::move(text), geometry, &displayLines);
    Out out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (int n = 0; n < pages.lineCount(p); ++n) {
            const LinePosition pos = pages.linePos(p, n);
            out.putNumber(p + 1);
            out.put("\t");
            out.putNumber(n);
            out.put("\t");
            out.putNumber(pos.SourceLine);
            out.put("\t");
            out.putNumber(pos.Offset);
            out.put("\t");
            out.putNumber(pages.line(p, n).size());
            out.put("\n");
        }
    }
    return out.flush() ? 0 : fail(QStringLiteral("cannot write the output"));
}

} // namespace Commands
