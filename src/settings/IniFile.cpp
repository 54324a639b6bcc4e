#include "settings/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp936Codec.h"
#include "platform/WholeFile.h"

#include <utility>

namespace {

struct Line
{
    qsizetype begin = 0; // first byte of the line
    qsizetype end = 0;   // one past its last byte, line break excluded
    qsizetype next = 0;  // first byte of the next line
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// ASCII letters compare without case; the trail byte of a double-byte character compares exactly,
// so a name in code page 936 never matches a different character by accident.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    bool trail = false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char x = a[i];
        const char y = b[i];
        if (trail ? x != y : foldAscii(x) != foldAscii(y))
            return false;
        trail = !trail && Cp936::isLeadByte(static_cast<unsigned char>(x));
    }
    return true;
}

class Scanner
{
public:
    explicit Scanner(QByteArrayView data) : m_data(data)
    {
        // A UTF-8 signature written by an editor must not hide the first section name.
        if (m_data.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    bool next(Line &line)
    {
        if (m_pos >= m_data.size())
            return false;
        line.begin = m_pos;
        qsizetype nl = m_data.indexOf('\n', m_pos);
        if (nl < 0) {
            line.end = line.next = m_data.size();
        } else {
            line.end = nl;
            line.next = nl + 1;
        }
        if (line.end > line.begin && m_data[line.end - 1] == '\r')
            --line.end;
        m_pos = line.next;
        return true;
    }

    QByteArrayView text(const Line &line) const
    {
        return m_data.sliced(line.begin, line.end - line.begin);
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// The name of a "[name]" line, or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    const QByteArrayView t = trimmed(line);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return trimmed(t.sliced(1, close - 1));
}

// Key and value of a "key=value" line; lines without "=" are not keys.
bool splitKey(QByteArrayView line, QByteArrayView &key, QByteArrayView &value)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = trimmed(line.first(eq));
    value = trimmed(line.sliced(eq + 1));
    return true;
}

struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;            // the key's line when found
    qsizetype insertAt = -1; // where a new key of the section goes
    bool needsBreak = false; // the section's last line has no line break
};

Location locate(QByteArrayView data, QByteArrayView section, QByteArrayView key)
{
    Location loc;
    Scanner scanner(data);
    Line line;
    bool inSection = false;
    while (scanner.next(line)) {
        const QByteArrayView text = scanner.text(line);
        if (const auto name = sectionName(text)) {
            if (inSection)
                break; // only the first section of that name counts
            if (sameName(*name, section)) {
                inSection = true;
                loc.sectionFound = true;
                loc.insertAt = line.next;
                loc.needsBreak = data[line.next - 1] != '\n';
            }
            continue;
        }
        if (!inSection)
            continue;
        QByteArrayView k;
        QByteArrayView v;
        if (splitKey(text, k, v) && sameName(k, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            return loc;
        }
        if (!trimmed(text).isEmpty()) {
            loc.insertAt = line.next;
            loc.needsBreak = data[line.next - 1] != '\n';
        }
    }
    return loc;
}

QByteArray unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.first(qMin(value.size(), IniFile::MaxValueBytes)).toByteArray();
}

// A line break inside a value would split it into lines the next read cannot find.
QByteArray singleLine(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    out.replace('\r', ' ');
    out.replace('\n', ' ');
    return out;
}

// Sets one key in the file's text, as the private-profile rules place it.
void setValue(QByteArray &data, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArray entry = singleLine(key) + '=' + singleLine(value);
    const Location loc = locate(data, section, key);
    if (loc.keyFound) {
        data.replace(loc.keyLine.begin, loc.keyLine.end - loc.keyLine.begin, entry);
    } else if (loc.sectionFound) {
        QByteArray insert = entry + "\r\n";
        if (loc.needsBreak)
            insert.prepend("\r\n");
        data.insert(loc.insertAt, insert);
    } else {
        if (!data.isEmpty() && !data.endsWith('\n'))
            data.append("\r\n");
        data.append('[' + singleLine(section) + "]\r\n" + entry + "\r\n");
    }
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

std::optional<QByteArray> IniFile::readValue(QByteArrayView section, QByteArrayView key) const
{
    const WholeFile::ReadResult file = WholeFile::read(m_path);
    if (file.status != WholeFile::ReadStatus::Read)
        return std::nullopt;
    const QByteArray &data = file.bytes;
    const Location loc = locate(data, section, key);
    if (!loc.keyFound)
        return std::nullopt;
    QByteArrayView k;
    QByteArrayView v;
    splitKey(QByteArrayView(data).sliced(loc.keyLine.begin, loc.keyLine.end - loc.keyLine.begin), k, v);
    return unquoted(v);
}

bool IniFile::writeValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    return writeValues({{section.toByteArray(), key.toByteArray(), value.toByteArray()}});
}

bool IniFile::writeValues(const QList<Entry> &entries)
{
    m_error.clear();
    // A file that exists but cannot be read must not be replaced by a file of a few keys.
    WholeFile::ReadResult file = WholeFile::read(m_path);
    if (file.status == WholeFile::ReadStatus::Unreadable) {
        m_error = file.error;
        return false;
    }
    QByteArray data = std::move(file.bytes);
    for (const Entry &entry : entries)
        setValue(data, entry.section, entry.key, entry.value);
    return AtomicFile::write(m_path, data, &m_error);
}
