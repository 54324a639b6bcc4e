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
        QList<QByteArray> firstLines;
        firstLines.reserve(rows->rowCount());
        for (int i = 0; i < rows->rowCount(); ++i)
            firstLines.append(Cp936::fromUnicode(rows->row(i).firstLine));
        const QList<QByteArray> converted = window.pageScript().convertTexts(firstLines, mark);
        for (int i = 0; i < converted.size(); ++i) {
            const QString text = Cp936::toUnicode(converted[i]);
            if (text != rows->row(i).firstLine)
                rows->setFirstLine(i, text);
        }
    }
    // Painting converts the lines of the pages now in view.
    window.ScrollBoxPages->viewport()->repaint();
}

} // namespace ScriptCommand
