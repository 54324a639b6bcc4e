/*
 * Works on raw bytes without decoding them: a single test, a value of at most 32, decides both
 * what is trimmed and what counts as blank, and lines are split into copies that don't point into
 * the input.
 */
#include "platform/ByteText.h"

namespace ByteText {
namespace {

bool isControlOrSpace(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and pass as
    // control characters.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

QByteArray trimControlBytes(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isControlOrSpace(bytes[begin]))
        ++begin;
    // Stopping at begin gives all-blank input a length of zero.
    while (end > begin && isControlOrSpace(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin).toByteArray();
}

bool isBlank(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (!isControlOrSpace(c))
            return false;
    }
    return true;
}

QList<QByteArray> splitLines(QByteArrayView bytes, NulHandling nul)
{
    if (nul == NulHandling::EndsText) {
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes = bytes.first(zero);
    }
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start).toByteArray());
        // For a, CR LF, CR LF, b this gives a, one empty line and b.
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

QByteArray joinCrLf(const QList<QByteArray> &lines)
{
    qsizetype total = 0;
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace ByteText
