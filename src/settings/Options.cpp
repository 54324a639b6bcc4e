#include "settings/Options.h"

#include "platform/Cp936Codec.h"
#include "settings/IniFile.h"

#include <limits>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the key as raw bytes; one place for the section/key pairs of readOptions.
class Reader
{
public:
    explicit Reader(const IniFile &ini)
        : m_ini(ini)
    {
    }
    void section(const char *name) { m_section = name; }

    int integer(const char *key, int fallback) const
    {
        const auto value = m_ini.readValue(m_section, key);
        return value ? parseIniInteger(*value, fallback) : fallback;
    }
    // Booleans are integers: any non-zero number is true, a word keeps the default.
    bool boolean(const char *key, bool fallback) const { return integer(key, fallback ? 1 : 0) != 0; }
    QString string(const char *key, const QString &fallback) const
    {
        const auto value = m_ini.readValue(m_section, key);
        return value ? Cp936::toUnicode(*value) : fallback;
    }

private:
    const IniFile &m_ini;
    QByteArrayView m_section;
};

class Writer
{
public:
    explicit Writer(IniFile &ini)
        : m_ini(ini)
    {
    }
    void section(const char *name) { m_section = name; }

    // Once a key fails the rest are skipped, as a save that stops at its first error would.
    void integer(const char *key, int value) { put(key, QByteArray::number(value)); }
    void boolean(const char *key, bool value) { put(key, value ? QByteArray("1") : QByteArray("0")); }
    void string(const char *key, const QString &value) { put(key, Cp936::fromUnicode(value)); }
    bool ok() const { return m_ok; }

private:
    void put(const char *key, const QByteArray &value)
    {
        if (m_ok)
            m_ok = m_ini.writeValue(m_section, key, value);
    }
    IniFile &m_ini;
    QByteArrayView m_section;
    bool m_ok = true;
};

} // namespace

int parseIniInteger(QByteArrayView text, int fallback)
{
    qsizetype i = 0;
    bool negative = false;
    bool hex = false;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        i = 2;
    } else {
        if (text.startsWith('+') || text.startsWith('-')) {
            negative = text[0] == '-';
            ++i;
        }
        if (i < text.size() && text[i] == '$') {
            hex = true;
            ++i;
        }
    }
    if (i >= text.size())
        return fallback;

    // Hexadecimal fills all 32 bits ($FFFFFFFF is -1); decimal must fit a signed 32-bit number.
    const quint64 limit = hex ? 0xFFFFFFFFull : quint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            return fallback;
        value = value * (hex ? 16 : 10) + quint64(d);
        if (value > limit)
            return fallback;
    }
    const auto bits = static_cast<quint32>(value);
    const auto result = static_cast<qint32>(negative ? 0u - bits : bits);
    return result;
}

Options readOptions(const IniFile &ini)
{
    const Options d;
    Options o;
    Reader r(ini);
    r.section("VIEWER");
    o.HisFileCount = r.integer("HisFileCount", d.HisFileCount);
    o.HisFolderCount = r.integer("HisFolderCount", d.HisFolderCount);
    o.ClearFileHis = r.boolean("ClearFileHis", d.ClearFileHis);
    o.ClearFolderHis = r.boolean("ClearFolderHis", d.ClearFolderHis);
    o.AutoLocation = r.boolean("AutoLocation", d.AutoLocation);
    o.AutoOpenNext = r.boolean("AutoOpenNext", d.AutoOpenNext);
    o.SmoothFont = r.boolean("SmoothFont", d.SmoothFont);
    o.ShowMarkInPage = r.boolean("ShowMarkInPage", d.ShowMarkInPage);
    o.ViewColor = r.integer("Color", d.ViewColor);
    r.section("PAGE");
    o.PageColor = r.integer("Color", d.PageColor);
    o.UseBg = r.boolean("UseBg", d.UseBg);
    o.BgFile = r.string("BgFile", d.BgFile);
    o.LineSpacing = r.integer("LineSpacing", d.LineSpacing);
    o.ScrollSpeed = r.integer("ScrollSpeed", d.ScrollSpeed);
    r.section("TEXTFONT");
    o.FontName = r.string("Name", d.FontName);
    o.FontSize = r.integer("Size", d.FontSize);
    o.FontColor = r.integer("Color", d.FontColor);
    o.Bold = r.boolean("Bold", d.Bold);
    o.Italic = r.boolean("Italic", d.Italic);
    o.Underline = r.boolean("Underline", d.Underline);
    o.StrikeOut = r.boolean("StrikeOut", d.StrikeOut);
    return o;
}

bool writeOptions(IniFile &ini, const Options &o)
{
    Writer w(ini);
    w.section("VIEWER");
    w.integer("HisFileCount", o.HisFileCount);
    w.integer("HisFolderCount", o.HisFolderCount);
    w.boolean("ClearFileHis", o.ClearFileHis);
    w.boolean("ClearFolderHis", o.ClearFolderHis);
    w.boolean("AutoLocation", o.AutoLocation);
    w.boolean("AutoOpenNext", o.AutoOpenNext);
    w.boolean("SmoothFont", o.SmoothFont);
    w.boolean("ShowMarkInPage", o.ShowMarkInPage);
    w.integer("Color", o.ViewColor);
    w.section("PAGE");
    w.integer("Color", o.PageColor);
    w.boolean("UseBg", o.UseBg);
    w.string("BgFile", o.BgFile);
    w.integer("LineSpacing", o.LineSpacing);
    w.integer("ScrollSpeed", o.ScrollSpeed);
    w.section("TEXTFONT");
    w.string("Name", o.FontName);
    w.integer("Size", o.FontSize);
    w.integer("Color", o.FontColor);
    w.boolean("Bold", o.Bold);
    w.boolean("Italic", o.Italic);
    w.boolean("Underline", o.Underline);
    w.boolean("StrikeOut", o.StrikeOut);
    return w.ok();
}
