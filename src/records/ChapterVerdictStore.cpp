/*
 * Turns chapter verdicts into a signed list of line numbers and back, and keeps that text as the
 * name on the book's line through DigestNameFile. Parsing goes through set(), so the two lists
 * come out sorted and disjoint whatever order the text has. The binary searches here depend on
 * that order.
 */
#include "records/ChapterVerdictStore.h"

#include "records/DigestNameFile.h"

#include <QList>
#include <algorithm>
#include <cctype>

namespace {

void insertSorted(std::vector<int> &lines, int line)
{
    const auto at = std::lower_bound(lines.begin(), lines.end(), line);
    if (at == lines.end() || *at != line)
        lines.insert(at, line);
}

void erase(std::vector<int> &lines, int line)
{
    const auto at = std::lower_bound(lines.begin(), lines.end(), line);
    if (at != lines.end() && *at == line)
        lines.erase(at);
}

} // namespace

void ChapterVerdicts::set(int line, bool heading)
{
    // The latest verdict wins: set(12, true) and then set(12, false) leaves 12 in notHeadings
    // only.
    insertSorted(heading ? headings : notHeadings, line);
    erase(heading ? notHeadings : headings, line);
}

QByteArray ChapterVerdicts::toText() const
{
    std::vector<std::pair<int, char>> all;
    for (int line : headings)
        all.emplace_back(line, '+');
    for (int line : notHeadings)
        all.emplace_back(line, '-');
    // Pairs sort by line number first, so headings {12} and notHeadings {5, 340} give
    // "-5,+12,-340". Equal verdicts thus give equal text, which lets remember() see that nothing
    // changed.
    std::sort(all.begin(), all.end());
    QByteArray text;
    for (const auto &[line, sign] : all) {
        if (!text.isEmpty())
            text += ',';
        text += sign + QByteArray::number(line);
    }
    return text;
}

ChapterVerdicts ChapterVerdicts::fromText(QByteArrayView text)
{
    ChapterVerdicts verdicts;
    for (const QByteArray &item : text.toByteArray().split(',')) {
        // The size test comes first so that both indexes are in range; it also drops the single
        // empty item that empty text splits into. The digit test refuses "+-5", which toInt would
        // read as -5.
        if (item.size() < 2 || (item[0] != '+' && item[0] != '-') || !std::isdigit(uchar(item[1])))
            continue;
        bool ok = false;
        const int line = item.mid(1).toInt(&ok);
        // Trailing letters or a number too large for int clear ok, and only that item is lost.
        if (ok)
            verdicts.set(line, item[0] == '+');
    }
    return verdicts;
}

ChapterVerdictStore::ChapterVerdictStore(QString filePath) : m_path(std::move(filePath)) {}

namespace {
DigestNameFile fileAt(const QString &path)
{
    return DigestNameFile(path, QStringLiteral("无法读取章节记录文件，目录的修改未保存：\r\n"),
                          QStringLiteral("无法写入章节记录文件，目录的修改未保存：\r\n"));
}
} // namespace

ChapterVerdicts ChapterVerdictStore::verdicts(QByteArrayView identity) const
{
    return ChapterVerdicts::fromText(fileAt(m_path).name(identity));
}

QString ChapterVerdictStore::keep(QByteArrayView identity, const ChapterVerdicts &verdicts) const
{
    // No verdicts: an empty name, which removes the book's line.
    return fileAt(m_path).remember(identity, verdicts.empty() ? QByteArray() : verdicts.toText());
}
