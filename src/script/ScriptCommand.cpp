#include "script/ScriptCommand.h"

#include "platform/Cp936Codec.h"
#include "platform/MessageBoxes.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"
#include "script/ScriptConverter.h"

#include <QScopeGuard>
#include <QTreeView>

namespace ScriptCommand {

void run(TFrmPagelark &window, int mark)
{
    const auto target = mark == 1 ? ScriptConverter::Target::Simplified : ScriptConverter::Target::Traditional;
    const QString message = ScriptConverter::prepare(target);
    if (!message.isEmpty()) {
        MessageBoxes::notice(&window, message);
        return;
    }

    PageModel &pages = window.pages();
    PageListModel *rows = window.pageListModel();
    {
        window.RzListViewPages->setUpdatesEnabled(false);
        const auto bracket = qScopeGuard([&window] { window.RzListViewPages->setUpdatesEnabled(true); });
        for (int i = 0; i < pages.pageCount(); ++i)
            pages.setScriptMark(i, mark);
        // The rows' first lines are converted as the list shows them, from what they showed before.
        rows->setCaptionSource([before = rows->captionSource(), script = &window.pageScript(), mark](int row) {
            const QString text = before ? before(row) : QString();
            return Cp936::toUnicode(script->convertTexts({Cp936::fromUnicode(text)}, mark).value(0));
        });
    }
    // Painting converts the lines of the pages now in view.
    window.ScrollBoxPages->viewport()->repaint();
}

} // namespace ScriptCommand
