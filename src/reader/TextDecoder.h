#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <vector>

// A decoded book: its source lines as code page 936 bytes, held back to back in one buffer
// (line breaks removed) with the start of every line, so a 100 MB book is one allocation
// and not a million small strings.
class DecodedText
{
public:
    DecodedText() = default;
    // Takes text holding the lines back to back and the start of each line plus the end of the last.
    DecodedText(QByteArray text, std::vector<qsizetype> bounds);

    int lineCount() const
    {
        return m_bounds.empty() ? 0 : int(m_bounds.size() - 1);
    }
    QByteArrayView line(int k) const
    {
        return QByteArrayView(m_text.constData() + m_bounds[k], lineLength(k));
    }
    qsizetype lineStart(int k) const
    {
        return m_bounds[k];
    }
    qsizetype lineLength(int k) const
    {
        return m_bounds[k + 1] - m_bounds[k];
    }
    // All lines back to back, without breaks.
    const QByteArray &bytes() const
    {
        return m_text;
    }
    // A copy of every line as its own string (tests, small books).
    QList<QByteArray> lines() const;
    void clear();
    // Bytes held: the text buffer and the line table.
    qsizetype memoryUse() const
    {
        return m_text.capacity() + qsizetype(m_bounds.capacity() * sizeof(qsizetype));
    }

private:
    QByteArray m_text;
    std::vector<qsizetype> m_bounds; // lineCount() + 1 entries, or none
};

// The encoding codes LoadTextFile gives.
enum TextEncoding : int {
    EncodingUnreadable = -1,
    EncodingAnsi = 0,
    EncodingUtf16Le = 1,
    EncodingUtf16Be = 2,
    EncodingUtf8 = 3,
};

// The UTF-8 test for files without a mark: well-formed lead/continuation structure (sequences of
// up to six bytes) and at least one byte above 0x7F.
bool IsUtf8Text(QByteArrayView bytes);

// Reads the book at path, recognises its encoding by its mark or by IsUtf8Text (or, failing that,
// as UTF-8 with a few damaged sequences, see TolerantUtf8), and fills out with
// its lines in code page 936. Gives the encoding code, -1 when the file cannot be read
// (out is then empty). Never throws.
int LoadTextFile(const QString &path, DecodedText &out);

// The same rules for a book already in memory (the bytes of a whole file).
int DecodeText(QByteArray bytes, DecodedText &out);

// The line rule alone, for code page 936 text: CR, LF or CR LF end a line, a NUL ends the text.
DecodedText SplitTextLines(QByteArray text);
