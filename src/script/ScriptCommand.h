#pragma once

class TFrmPagelark;

// The two script commands of the reader window: every page's script mark is set and the page
// list's first-line column converted at once; the pages' lines convert when they are painted.
namespace ScriptCommand {

// mark 1: Traditional to Simplified, mark 2: Simplified to Traditional. When the converter cannot
// be loaded its message is shown and nothing changes.
void run(TFrmPagelark &window, int mark);

} // namespace ScriptCommand
