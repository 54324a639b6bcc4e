/*
 * Keeps the settings in memory between one read and one write of the file, and hands each
 * signalled change's old values to the listeners.
 */
#include "settings/SettingsStore.h"

#include "settings/IniFile.h"

SettingsStore::SettingsStore(QString path, QObject *parent) : QObject(parent), m_path(std::move(path)) {}

void SettingsStore::load()
{
    m_options = readOptions(IniFile(m_path));
}

bool SettingsStore::save()
{
    IniFile ini(m_path);
    if (writeAllOptions(ini, m_options)) {
        m_error.clear();
        return true;
    }
    m_error = ini.errorString();
    return false;
}

void SettingsStore::set(const Options &options)
{
    if (options == m_options)
        return;
    // The old values are copied first because listeners run when m_options already holds the new
    // ones.
    const Options before = m_options;
    m_options = options;
    emit changed(before);
}

void SettingsStore::update(const std::function<void(Options &)> &change)
{
    Options next = m_options;
    change(next);
    set(next);
}

void SettingsStore::amend(const Options &options)
{
    m_options = options;
}
