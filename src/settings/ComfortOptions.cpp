/*
 * Maps the fields of ComfortOptions to ini keys through one table, which reading and writing both
 * walk. A new setting therefore needs a field and a row in kKeys, and no further code here while
 * it is an int or a bool. The order of the rows is the order of the entries written.
 */
#include "settings/ComfortOptions.h"

#include "settings/IniFile.h"
#include "settings/Options.h"

#include <variant>

namespace {

using Field = std::variant<int ComfortOptions::*, bool ComfortOptions::*>;
// The member pointer's type, int or bool, decides how the value is parsed and written.
struct Key
{
    const char *section;
    const char *name;
    Field field;
};
const Key kKeys[] = {
    {"VIEWER", "ReopenLastBook", &ComfortOptions::ReopenLastBook},
    {"WINDOW", "Left", &ComfortOptions::Left},
    {"WINDOW", "Top", &ComfortOptions::Top},
    {"WINDOW", "Width", &ComfortOptions::Width},
    {"WINDOW", "Height", &ComfortOptions::Height},
    {"WINDOW", "Maximized", &ComfortOptions::Maximized},
    {"WINDOW", "FullScreen", &ComfortOptions::FullScreen},
    {"WINDOW", "SidePanel", &ComfortOptions::SidePanel},
    {"WINDOW", "SidePanelWidth", &ComfortOptions::SidePanelWidth},
    {"WINDOW", "FileListHeight", &ComfortOptions::FileListHeight},
    {"WINDOW", "NightPaper", &ComfortOptions::NightPaper},
};

} // namespace

ComfortOptions readComfortOptions(const IniFile &ini)
{
    // Starts with the defaults, so a key that is missing keeps its field's default.
    ComfortOptions o;
    for (const Key &key : kKeys) {
        const auto value = ini.readValue(key.section, key.name);
        if (!value)
            continue;
        if (const auto *m = std::get_if<int ComfortOptions::*>(&key.field))
            o.*(*m) = parseIniInteger(*value, o.*(*m));
        else if (const auto *b = std::get_if<bool ComfortOptions::*>(&key.field))
            o.*(*b) = parseIniInteger(*value, o.*(*b) ? 1 : 0) != 0;
    }
    return o;
}

QList<IniFile::Entry> comfortOptionEntries(const ComfortOptions &o)
{
    QList<IniFile::Entry> entries;
    for (const Key &key : kKeys) {
        QByteArray text;
        if (const auto *m = std::get_if<int ComfortOptions::*>(&key.field))
            text = QByteArray::number(o.*(*m));
        else if (const auto *b = std::get_if<bool ComfortOptions::*>(&key.field))
            text = o.*(*b) ? QByteArray("1") : QByteArray("0");
        entries.append({key.section, key.name, text});
    }
    return entries;
}

bool writeComfortOptions(IniFile &ini, const ComfortOptions &o)
{
    return ini.writeValues(comfortOptionEntries(o));
}
