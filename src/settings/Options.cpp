/*
 * Moves the settings between a struct and INI text through one table that pairs a section and key
 * name with a pointer to a member. Reading starts from a struct of defaults and walks the table,
 * so a key that is missing, or a number that does not parse, leaves its default standing. Writing
 * walks the same table and turns members into text, in two index ranges that can be written as the
 * first alone or both together. The table's order is therefore the write order and also decides
 * which range a key belongs to.
 */
#include "settings/Options.h"

#include "platform/Cp936Codec.h"
#include "settings/IniFile.h"

#include <iterator>
#include <limits>
#include <variant>

namespace {

// Gives -1 for a character that is no digit, which makes parseIniInteger() return its fallback.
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

// The keys in the order they are written; the member's type decides the encoding.
using Field = std::variant<int Options::*, bool Options::*, QString Options::*>;
struct Key
{
    const char *section;
    const char *name;
    Field field;
};
const Key kKeys[] = {
    {"VIEWER", "HisFileCount", &Options::HisFileCount},
    {"VIEWER", "HisFolderCount", &Options::HisFolderCount},
    {"VIEWER", "ClearFileHis", &Options::ClearFileHis},
    {"VIEWER", "ClearFolderHis", &Options::ClearFolderHis},
    {"VIEWER", "AutoLocation", &Options::AutoLocation},
    {"VIEWER", "AutoOpenNext", &Options::AutoOpenNext},
    {"VIEWER", "SmoothFont", &Options::SmoothFont},
    {"VIEWER", "ShowMarkInPage", &Options::ShowMarkInPage},
    {"VIEWER", "Color", &Options::ViewColor},
    {"PAGE", "Color", &Options::PageColor},
    {"PAGE", "UseBg", &Options::UseBg},
    {"PAGE", "BgFile", &Options::BgFile},
    {"PAGE", "LineSpacing", &Options::LineSpacing},
    {"PAGE", "ScrollSpeed", &Options::ScrollSpeed},
    {"TEXTFONT", "Name", &Options::FontName},
    {"TEXTFONT", "Size", &Options::FontSize},
    {"TEXTFONT", "Color", &Options::FontColor},
    {"TEXTFONT", "Bold", &Options::Bold},
    {"TEXTFONT", "Italic", &Options::Italic},
    {"TEXTFONT", "Underline", &Options::Underline},
    {"TEXTFONT", "StrikeOut", &Options::StrikeOut},
    // Beyond the classic keys: written after them, so a classic file keeps its order.
    {"VIEWER", "ReopenLastBook", &Options::ReopenLastBook},
    {"VIEWER", "HeaderChapterTitle", &Options::HeaderChapterTitle},
    {"VIEWER", "AvoidLineStartPunct", &Options::AvoidLineStartPunct},
    {"VIEWER", "FitWidth", &Options::FitWidth},
    {"WINDOW", "Left", &Options::Left},
    {"WINDOW", "Top", &Options::Top},
    {"WINDOW", "Width", &Options::Width},
    {"WINDOW", "Height", &Options::Height},
    {"WINDOW", "Maximized", &Options::Maximized},
    {"WINDOW", "FullScreen", &Options::FullScreen},
    {"WINDOW", "SidePanel", &Options::SidePanel},
    {"WINDOW", "SidePanelWidth", &Options::SidePanelWidth},
    {"WINDOW", "FileListHeight", &Options::FileListHeight},
    {"WINDOW", "NightPaper", &Options::NightPaper},
    {"WINDOW", "FollowDarkMode", &Options::FollowDarkMode},
    {"SAVEPIC", "Folder", &Options::SavePicFolder},
    {"SPEECH", "Voice", &Options::SpeechVoice},
    {"SPEECH", "Rate", &Options::SpeechRate},
    {"SPEECH", "Pitch", &Options::SpeechPitch},
    {"SPEECH", "Volume", &Options::SpeechVolume},
    {"SPEECH", "SleepTimer", &Options::SleepTimer},
};
// The index just past TEXTFONT StrikeOut. A key inserted before that point without raising this
// number would push StrikeOut into the added range, and writeOptions() would no longer write it.
constexpr qsizetype kClassicKeys = 21;

// Reads one key into its member, which holds the default on entry.
struct ReadKey
{
    // Both members refer to the caller's objects, so a ReadKey must not outlive the visit it is
    // built for.
    Options &options;
    const QByteArray &value;
    void operator()(int Options::*m) const
    {
        options.*m = parseIniInteger(value, options.*m);
    }
    // Booleans are integers: any non-zero number is true, a word keeps the default.
    void operator()(bool Options::*m) const
    {
        options.*m = parseIniInteger(value, options.*m ? 1 : 0) != 0;
    }
    void operator()(QString Options::*m) const
    {
        // Text has no fallback: whatever value the key holds replaces the default, and only a
        // missing key keeps it.
        options.*m = Cp936::toUnicode(value);
    }
};

// Turns a member into the form ReadKey takes; std::visit picks the overload from the member type
// held in the table.
struct KeyText
{
    const Options &options;
    QByteArray operator()(int Options::*m) const
    {
        return QByteArray::number(options.*m);
    }
    QByteArray operator()(bool Options::*m) const
    {
        return options.*m ? QByteArray("1") : QByteArray("0");
    }
    QByteArray operator()(QString Options::*m) const
    {
        return Cp936::fromUnicode(options.*m);
    }
};

} // namespace

int parseIniInteger(QByteArrayView text, int fallback)
{
    qsizetype i = 0;
    bool negative = false;
    bool hex = false;
    // No sign may stand before 0x: "-0x10" stops at the x and gives the fallback, while "-$10"
    // gives -16.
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
    // A sign or "$" with no digit after it ends here.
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
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit sum cannot overflow, however long the text is.
        if (value > limit)
            return fallback;
    }
    // Negating the unsigned bits avoids signed overflow at the lowest number: "-2147483648" gives
    // 0x80000000, whose negation is the same bits, read back as -2147483648.
    const auto bits = static_cast<quint32>(value);
    const auto result = static_cast<qint32>(negative ? 0u - bits : bits);
    return result;
}

// Each lookup reads the file again, so the result is no single snapshot if the file is replaced
// meanwhile. Numbers come back as parsed, with no range applied.
Options readOptions(const IniFile &ini)
{
    Options o;
    for (const Key &key : kKeys) {
        if (const auto value = ini.readValue(key.section, key.name))
            std::visit(ReadKey{o, *value}, key.field);
    }
    return o;
}

namespace {
// Takes the half-open range from first up to but not including end, so the two callers meet at
// kClassicKeys without overlap or gap.
QList<IniFile::Entry> entriesOf(const Options &o, qsizetype first, qsizetype end)
{
    QList<IniFile::Entry> entries;
    for (qsizetype i = first; i < end; ++i)
        entries.append({kKeys[i].section, kKeys[i].name, std::visit(KeyText{o}, kKeys[i].field)});
    return entries;
}
} // namespace

QList<IniFile::Entry> optionEntries(const Options &o)
{
    return entriesOf(o, 0, kClassicKeys);
}

QList<IniFile::Entry> addedOptionEntries(const Options &o)
{
    return entriesOf(o, kClassicKeys, std::size(kKeys));
}

// Keys beyond the classic ones that already stand in the file keep their lines, because only the
// listed entries are set.
bool writeOptions(IniFile &ini, const Options &o)
{
    return ini.writeValues(optionEntries(o));
}

bool writeAllOptions(IniFile &ini, const Options &o)
{
    return ini.writeValues(optionEntries(o) + addedOptionEntries(o));
}
