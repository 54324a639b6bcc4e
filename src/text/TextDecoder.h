#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class BookBytes;
class DisplayLines;
class LineSplitter;

// Told after each stretch of a book's lines is split, and once more after its last (last true): the
// splitter's tables and the display lines' may be taken as they grow (LineSplitter::takeBoundsSoFar,
// DisplayLines::takePositions), so the book can be shown before it is all split. Only a code page
// 936 book, whose text is its file's bytes as they are, is split in stretches; what is taken is not
// in the text given at the end. Giving false stops the split (the decoding then gives
// EncodingUnreadable).
using SplitProgress = std::function<bool(LineSplitter &splitter, DisplayLines *displayLines, bool last)>;

// A decoded book: its source lines as code page 936 bytes, pointing into the text they come from
// (a mapped code page 936 file, or the converted text of any other), with the start of every line,
// so a 100 MB book is never copied nor cut into a million small strings.
class DecodedText
{
public:
    DecodedText() = default;
    // Takes the text and, for every line, bound(start of the line, length of the break that ended
    // the line before), and last bound(end of the text, length of the last line's break).
    DecodedText(std::shared_ptr<const BookBytes> text, std::vector<qsizetype> bounds);

    // A line's start and the previous line's break in one number: a break is 0, 1 or 2 bytes. The
    // lengths are kept, never read back from the text, which may change on disk while mapped.
    static constexpr qsizetype bound(qsizetype start, qsizetype previousBreak)
    {
        return start << 2 | previousBreak;
    }
    static constexpr qsizetype boundStart(qsizetype bound)
    {
        return bound >> 2;
    }

    int lineCount() const
    {
        return m_bounds && !m_bounds->empty() ? int(m_bounds->size() - 1) : 0;
    }
    QByteArrayView line(int k) const
    {
        return QByteArrayView(m_data + lineStart(k), lineLength(k));
    }
    qsizetype lineStart(int k) const
    {
        return boundStart((*m_bounds)[k]);
    }
    qsizetype lineLength(int k) const
    {
        const std::vector<qsizetype> &b = *m_bounds;
        return boundStart(b[k + 1]) - boundStart(b[k]) - (b[k + 1] & 3);
    }
    // Where the text ends: after the last line and its break.
    qsizetype textLength() const
    {
        return m_bounds && !m_bounds->empty() ? boundStart(m_bounds->back()) : 0;
    }
    // The text the lines point into, breaks included.
    QByteArrayView bytes() const;
    // The line table (lineCount() + 1 bounds), or nullptr when there are no lines.
    const std::vector<qsizetype> *bounds() const
    {
        return m_bounds.get();
    }
    // The same bytes, held elsewhere (a copy of them mapped from a file): the lines point into them.
    void moveText(std::shared_ptr<const BookBytes> text);
    // More lines of the same text, split after those held: their bounds and the bound after them,
    // which ends the text for now. The table is copied first when a copy of the text shares it.
    void appendLines(const std::vector<qsizetype> &bounds, qsizetype endBound);
    // Gives back the room the table grew into beyond its lines, once no more are to come.
    void squeeze();
    // A copy of every line as its own string (tests, small books).
    QList<QByteArray> lines() const;
    void clear();
    // Private bytes held: a converted text and the line table (a mapped file's pages are the system's).
    qsizetype memoryUse() const;

private:
    std::shared_ptr<const BookBytes> m_text;
    const char *m_data = nullptr;
    // lineCount() + 1 entries, or none; changed only while no copy shares it (appendLines), so
    // copies of the text (the chapter finder's, the search's) share it instead of copying a table
    // of a million lines.
    std::shared_ptr<std::vector<qsizetype>> m_bounds;
};

// The encoding codes LoadTextFile gives.
enum TextEncoding : int {
    EncodingUnreadable = -1,
    EncodingAnsi = 0,
    EncodingUtf16Le = 1,
    EncodingUtf16Be = 2,
    EncodingUtf8 = 3,
    // Not a text encoding: the book needs more memory than the system can give.
    EncodingTooLarge = -2,
};

// The longest source line the page model can address (its offsets are 32-bit): a longer line is
// cut into lines of at most this many bytes, where its display lines would be cut anyway.
constexpr qsizetype kLongestLine = 0x7FFFFFFF;

// The UTF-8 test for files without a mark: well-formed lead/continuation structure (sequences of
// up to six bytes) and at least one byte above 0x7F.
bool IsUtf8Text(QByteArrayView bytes);

// Reads the book at path, recognises its encoding by its mark or by IsUtf8Text (or, failing that,
// as UTF-8 with a few damaged sequences, see TolerantUtf8), and fills out with its lines in code
// page 936. Gives the encoding code, -1 when the file cannot be read and EncodingTooLarge when it
// does not fit in memory (out is then empty). Never throws.
int loadTextFile(const QString &path, DecodedText &out, DisplayLines *displayLines = nullptr);

// The same rules for a book already in memory (the bytes of a whole file, as BookBytes::open
// gives them). A code page 936 book keeps pointing into file; others are converted. With
// displayLines, every line is also wrapped and counted into it as it is found.
int decodeBook(const std::shared_ptr<const BookBytes> &file, DecodedText &out, DisplayLines *displayLines = nullptr,
               qsizetype longestLine = kLongestLine, const SplitProgress &grow = {});
int decodeText(QByteArray bytes, DecodedText &out);

// The line rule alone, for code page 936 text: CR, LF or CR LF end a line, a NUL ends the text.
DecodedText splitTextLines(QByteArray text);

// The first CR, LF or NUL in [p, end), or end.
const char *findLineBreak(const char *p, const char *end);
// The index of the first NUL among units UTF-16 units at p (in either byte order), or units.
qsizetype firstNulUnit(const char *p, qsizetype units);
// Private memory a book of textBytes takes beyond its text: the line starts and the display-line table.
qint64 layoutBytes(qint64 textBytes);
