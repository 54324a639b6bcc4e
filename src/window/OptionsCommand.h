#pragma once

#include "speech/SpeechEngine.h"

#include <QList>
#include <functional>

class NavigationController;
class QWidget;
class SettingsStore;

// The reader's side of the options dialog: it edits a copy of the settings and the chapter rules;
// OK puts the copy in force (whoever shows a setting follows the store's change), has the
// background picture read again (it may have changed on disk), writes Options.ini and applies
// the rules.
namespace OptionsCommand {

// voices: what the 朗读 page offers (the engine's list).
void run(QWidget *parent, SettingsStore &settings, NavigationController &navigation, const QList<SpeechVoice> &voices,
         const std::function<void()> &reloadPicture);

// Writes the settings file; a file that cannot be written is reported with the system's reason.
bool save(QWidget *parent, SettingsStore &settings);

} // namespace OptionsCommand
