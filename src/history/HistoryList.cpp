/*
 * Holds entries newest first, each with its text and, if it came from a file, the raw line.
 * Loading decodes lines but keeps their bytes, adding puts a text-only entry in front, and saving
 * writes kept bytes as they are and encodes the rest. The limit is applied by add() and trim(),
 * not by load() or setLimit().
 */
#include "history/HistoryList.h"

#include "platform/ByteText.h"
#include "platform/Cp936Codec.h"
#include "platform/WholeFile.h"

#include <algorithm>

HistoryList::HistoryList(Kind kind, int limit) : m_kind(kind), m_limit(std::max(limit, 0)) {}

bool HistoryList::load(const QString &path)
{
    m_entries.clear();
    m_error.clear();
    const WholeFile::ReadResult file = WholeFile::read(path);
    if (file.status == WholeFile::ReadStatus::Unreadable) {
        m_error = file.error;
        return false;
    }
    for (QByteArray &line : ByteText::splitLines(file.bytes, ByteText::NulHandling::EndsText)) {
        if (ByteText::isBlank(line))
            continue;
        // Decoding comes before the move below, which takes the bytes out of line.
        QString text = Cp936::toUnicode(line);
        m_entries.append({std::move(text), std::move(line)});
    }
    return true;
}

bool HistoryList::save(const QString &path)
{
    m_skipped.clear();
    m_error.clear();
    QList<QByteArray> lines;
    lines.reserve(m_entries.size());
    for (const Entry &entry : std::as_const(m_entries)) {
        if (!entry.bytes.isEmpty()) {
            lines.append(entry.bytes);
            continue;
        }
        QByteArray bytes = Cp936::fromUnicode(entry.text);
        // A path with characters the code page lacks would come back as "?" and name another
        // file, and one with a line break would come back as two entries; leaving it out keeps
        // the file honest.
        if (Cp936::toUnicode(bytes) != entry.text || bytes.contains('\r') || bytes.contains('\n')) {
            m_skipped.append(entry.text);
            continue;
        }
        lines.append(std::move(bytes));
    }
    return WholeFile::write(path, ByteText::joinCrLf(lines), &m_error);
}

void HistoryList::add(const QString &entry)
{
    QString text = entry;
    if (m_kind == Kind::Folders) {
        if (text.isEmpty())
            return;
        if (!text.endsWith(u'/'))
            text += u'/';
    }
    const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&text](const Entry &e) { return e.text.compare(text, Qt::CaseInsensitive) == 0; });
    if (same != m_entries.end())
        m_entries.erase(same);
    // The empty bytes make save() encode the text, even where the erased entry had come from a
    // file. With A, B, C in the list and a limit of 3, adding b gives b, A, C.
    m_entries.prepend({text, QByteArray()});
    trim();
}

void HistoryList::trim()
{
    // The size test is needed because resize() would pad a shorter list with empty entries. With
    // 12 entries and a limit of 10, indexes 0 to 9 stay.
    if (m_entries.size() > m_limit)
        m_entries.resize(m_limit);
}

void HistoryList::setLimit(int limit)
{
    // Clamping here keeps trim() from passing a negative size to resize().
    m_limit = std::max(limit, 0);
}

void HistoryList::clear()
{
    m_entries.clear();
}

QStringList HistoryList::entries() const
{
    QStringList list;
    list.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        list.append(entry.text);
    return list;
}
