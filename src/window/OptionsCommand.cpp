/*
 * Joins the options dialog to the settings store, the chapter rules and the background picture;
 * cancelling returns before any of them is touched.
 */
#include "window/OptionsCommand.h"

#include "navigation/ChapterRules.h"
#include "navigation/NavigationController.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "settings/SettingsStore.h"
#include "window/OptionsDialog.h"

namespace OptionsCommand {

void run(QWidget *parent, SettingsStore &settings, NavigationController &navigation, const QList<SpeechVoice> &voices,
         const std::function<void()> &reloadPicture)
{
    OptionsDialogValues values{settings.options(), ChapterRules::load(AppPaths::chapterRulesFile()).text, voices};
    if (!OptionsDialog::run(parent, values))
        return;
    // The store takes the options before the callback runs, so a picture read there can go by
    // them.
    settings.set(values.options);
    reloadPicture();
    // The result is not looked at: when the file cannot be written, the user is told and the
    // chapter rules are still applied.
    save(parent, settings);
    navigation.applyRules(values.chapterRules);
}

bool save(QWidget *parent, SettingsStore &settings)
{
    // One replacement holds every key, so a failure leaves the file as it was.
    if (settings.save())
        return true;
    MessageBoxes::notice(parent, QStringLiteral("无法保存设置\r\n") + settings.path() + QStringLiteral("\r\n") +
                                     settings.errorString());
    return false;
}

} // namespace OptionsCommand
