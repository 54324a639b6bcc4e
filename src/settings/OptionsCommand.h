#pragma once

#include "settings/TFrmOptions.h"

class TFrmPagelark;

// The reader's side of the options dialog: what it shows and how its OK takes effect.
namespace OptionsCommand {

// The values the dialog opens with, as the window holds them now.
OptionsDialogValues valuesOf(const TFrmPagelark &window);

// Puts confirmed values in force in the order of the dialog's OK: history limits (cutting a
// history and rebuilding its menu when its limit fell), the switches, smoothing (shown at the
// next repaint; nothing is measured or laid out again), the view colour, page colour and
// background, the page bitmap reloaded (UseBg turns off when the picture cannot be loaded), and
// a repaint. The caller writes the settings file after it.
void apply(TFrmPagelark &window, const OptionsDialogValues &values);

} // namespace OptionsCommand
