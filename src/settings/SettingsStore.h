#pragma once

#include "settings/Options.h"

#include <QObject>
#include <QString>
#include <functional>

// The one place the settings live while the reader runs: loaded from Options.ini at start, changed
// by the controls and the options dialog, written back at the close. Every change is signalled,
// so whoever shows a setting follows it.
class SettingsStore final : public QObject
{
    Q_OBJECT
public:
    // path is the settings file (AppPaths::optionsFile() for the reader).
    explicit SettingsStore(QString path, QObject *parent = nullptr);

    // Reads every key; missing or unreadable values give the defaults. Signals nothing.
    void load();
    // Writes every key in one replacement of the file; false when it could not be written
    // (errorString() then says why, and the file is as it was).
    bool save();
    QString errorString() const
    {
        return m_error;
    }
    QString path() const
    {
        return m_path;
    }

    const Options &options() const
    {
        return m_options;
    }
    // Puts options in force; changed() follows when anything differs.
    void set(const Options &options);
    // Changes the options in force through change, then as set().
    void update(const std::function<void(Options &)> &change);
    // Puts options in force without a signal: for a part that, while a change is signalled, finds
    // a setting it cannot have as asked. Those signalled after it read the amended options.
    void amend(const Options &options);

signals:
    // The options in force differ from before.
    void changed(const Options &before);

private:
    QString m_path;
    QString m_error;
    Options m_options;
};
