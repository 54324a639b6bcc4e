#include "text/BookFigures.h"

#include "platform/NativePath.h"
#include "text/Big5Recognizer.h"
#include "text/DisplayLines.h"
#include "text/FileDigest.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"
#include "text/Utf8Recognizer.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace StreamedFigures {
namespace {

// The recognition looks at this much of the book before the counting starts.
constexpr qsizetype kHeadBytes = 64 << 10;
// A longer line (a book of one line) is left to the whole decode, which holds the book anyway.
constexpr qsizetype kLongestStreamedLine = 16 << 20;

bool hasMark(const char *p, qsizetype n)
{
    if (n < 2)
        return false;
    const unsigned mark = unsigned(static_cast<unsigned char>(p[0])) << 8 | static_cast<unsigned char>(p[1]);
    return mark == 0xFFFE || mark == 0xFEFF || mark == 0xEFBB;
}

} // namespace

Outcome count(const QString &path, BookFigures &out, qsizetype blockBytes)
{
    QFile file;
    if (!NativePath::openForReading(file, path))
        return Outcome::Unreadable;
    const qint64 size = file.size();
    blockBytes = std::max<qsizetype>(blockBytes, 1);

    std::vector<char> buf(size_t(std::max(kHeadBytes, 2 * blockBytes)));
    qsizetype have = 0;      // bytes in buf
    qsizetype lineStart = 0; // the first byte not yet taken into a line
    bool head = true;
    bool textEnded = false;
    DigestStream digest;
    DisplayLines lines;
    int lineCount = 0;
    qint64 displayLines = 0;
    for (;;) {
        // What is left of a line moves to the front; a long one makes room for itself.
        std::memmove(buf.data(), buf.data() + lineStart, size_t(have - lineStart));
        have -= lineStart;
        lineStart = 0;
        if (have > kLongestStreamedLine)
            return Outcome::Whole;
        const qsizetype want = head ? std::max(kHeadBytes, blockBytes) : blockBytes;
        if (qsizetype(buf.size()) < have + want)
            buf.resize(size_t(std::max<qsizetype>(have + want, 2 * qsizetype(buf.size()))));
        const qint64 n = file.read(buf.data() + have, want);
        if (n < 0 || !digest.add(QByteArrayView(buf.data() + have, n)))
            return Outcome::Unreadable;
        const bool atEnd = n == 0;
        if (head && n > 0) {
            // The recognition as the whole decode makes it, from the head alone when the head can tell.
            if (hasMark(buf.data(), n))
                return Outcome::Whole;
            std::vector<char> scratch(2 * static_cast<size_t>(n));
            if (!Utf8Recognizer::failsFromHead(buf.data(), n, std::max<qint64>(size, n), scratch.data()))
                return Outcome::Whole;
            // A Big5 book is converted, not counted as it lies; the head holds all the recognition reads.
            if (Big5Recognizer::isBig5(QByteArrayView(buf.data(), n)))
                return Outcome::Whole;
            head = false;
        }
        have += n;
        if (textEnded) {
            // Past its first NUL the book only counts for its digest.
            lineStart = have;
        } else {
            const char *const base = buf.data();
            const char *const end = base + have;
            const char *r = base;
            while (r < end) {
                if (*r == 0) {
                    textEnded = true;
                    break;
                }
                const char *brk = findLineBreak(r, end);
                // A line, or a CR that may be the start of CR LF, that the next block goes on with.
                if (!atEnd && (brk == end || (*brk == '\r' && brk + 1 == end)))
                    break;
                if (lineCount == std::numeric_limits<int>::max() - 1)
                    return Outcome::Whole;
                lines.addLine(lineCount++, QByteArrayView(r, brk - r));
                if (brk == end || *brk == 0) {
                    textEnded = brk != end;
                    r = brk;
                    break;
                }
                r = brk + ((*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1);
            }
            lineStart = textEnded ? have : r - base;
            // Only the count of display lines is wanted: the table is emptied, its room reused.
            displayLines += qint64(lines.positions().size());
            lines.positions().clear();
        }
        if (atEnd)
            break;
    }
    const QString hex = digest.finish();
    if (hex.isEmpty())
        return Outcome::Unreadable;
    out.encoding = EncodingAnsi;
    out.digest = hex;
    out.sourceLines = lineCount;
    out.pages = int((displayLines + PageModel::LinesPerPage - 1) / PageModel::LinesPerPage);
    out.chars = lines.totalChars();
    return Outcome::Counted;
}

} // namespace StreamedFigures
