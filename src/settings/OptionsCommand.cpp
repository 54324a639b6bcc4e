/*
 * Copies settings between the reader window and the plain values of the options dialog. One
 * function gathers them for display, the other stores confirmed values in the window and then
 * refreshes what depends on them: history menus, page bitmap and view.
 */
#include "settings/OptionsCommand.h"

#include "navigation/ChapterRules.h"
#include "platform/AppPaths.h"
#include "platform/WinColor.h"
#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"

namespace OptionsCommand {

OptionsDialogValues valuesOf(const TFrmPagelark &window)
{
    OptionsDialogValues v;
    v.hisFileCount = window.HisFileCount;
    v.hisFolderCount = window.HisFolderCount;
    v.clearFileHis = window.ClearFileHis;
    v.clearFolderHis = window.ClearFolderHis;
    v.autoLocation = window.AutoLocation;
    v.autoOpenNext = window.AutoOpenNext;
    v.smoothFont = window.SmoothFont;
    v.showMarkInPage = window.ShowMarkInPage;
    v.viewColor = window.ScrollBoxPages->viewColor();
    v.pageColor = colorFromInt(window.PageMsg.PageColor);
    v.useBg = window.PageMsg.UseBg;
    v.bgFile = window.PageMsg.BgFile;
    // The rules text comes from its file at each call, not from the window, and apply() does not
    // use it.
    v.chapterRules = ChapterRules::load(AppPaths::AppPath() + ChapterRules::fileName()).text;
    v.reopenLastBook = window.Comfort.ReopenLastBook;
    return v;
}

void apply(TFrmPagelark &window, const OptionsDialogValues &v)
{
    const int oldFileCount = window.HisFileCount;
    window.HisFileCount = v.hisFileCount;
    // Only a lower limit needs work: going from 10 to 5 trims, going from 5 to 10 leaves list and
    // menu alone. The new limit is stored first because the trim call is not given it.
    if (window.HisFileCount < oldFileCount) {
        window.TrimFileHistory();
        window.BuildFileHistoryMenu();
    }
    const int oldFolderCount = window.HisFolderCount;
    window.HisFolderCount = v.hisFolderCount;
    if (window.HisFolderCount < oldFolderCount) {
        window.TrimFolderHistory();
        window.BuildFolderHistoryMenu();
    }

    window.ClearFileHis = v.clearFileHis;
    window.ClearFolderHis = v.clearFolderHis;
    window.AutoLocation = v.autoLocation;
    window.AutoOpenNext = v.autoOpenNext;
    // The painter reads SmoothFont at every paint: the measures and the layout stay as they are.
    window.SmoothFont = v.smoothFont;
    window.ShowMarkInPage = v.showMarkInPage;
    window.Comfort.ReopenLastBook = v.reopenLastBook;

    window.ScrollBoxPages->setViewColor(v.viewColor);
    window.PageMsg.PageColor = int(colorToInt(v.pageColor));
    window.PageMsg.UseBg = v.useBg;
    window.PageMsg.BgFile = v.bgFile;
    // Has to follow the PageMsg assignments above, since the bitmap is built from them.
    BuildPageBitmap(window.PageMsg, window.LineFonts[1], true);
    // Paints at once instead of queuing an update, on the viewport because that is where a scroll
    // area shows its contents.
    window.ScrollBoxPages->viewport()->repaint();
}

} // namespace OptionsCommand
