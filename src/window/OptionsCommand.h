#pragma once

#include <functional>

class NavigationController;
class QWidget;
class SettingsStore;

// The reader's side of the options dialog: it edits a copy of the settings and the chapter rules;
// OK puts the copy in force (whoever shows a setting follows the store's change), has the
// background picture read again (it may have changed on disk), writes Options.ini and applies
// the rules.
namespace OptionsCommand {

void run(QWidget *parent, SettingsStore &settings, NavigationController &navigation,
         const std::function<void()> &reloadPicture);

// Writes the settings file; a file that cannot be written is reported with the system's reason.
bool save(QWidget *parent, SettingsStore &settings);

} // namespace OptionsCommand
