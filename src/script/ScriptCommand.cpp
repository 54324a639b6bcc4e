#include "script/ScriptCommand.h"

#include "platform/Cp936Codec.h"
#include "platform/MessageBoxes.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "script/ScriptConverter.h"

#include <QScopeGuard>

ScriptCommand::ScriptCommand(ReaderSession &session, PageListModel *rows, QWidget *pageList, PageView *view,
                             QWidget *parent)
    : QObject(parent), m_session(session), m_rows(rows), m_pageList(pageList), m_view(view), m_parent(parent)
{
}

void ScriptCommand::toSimplified()
{
    run(1);
}

void ScriptCommand::toTraditional()
{
    run(2);
}

void ScriptCommand::convertPage(int page)
{
    m_script.convertPageScript(m_session.pages(), page);
}

void ScriptCommand::run(int mark)
{
    const auto target = mark == 1 ? ScriptConverter::Target::Simplified : ScriptConverter::Target::Traditional;
    const QString message = ScriptConverter::prepare(target);
    if (!message.isEmpty()) {
        MessageBoxes::notice(m_parent, message);
        return;
    }

    PageModel &pages = m_session.pages();
    {
        m_pageList->setUpdatesEnabled(false);
        const auto bracket = qScopeGuard([this] { m_pageList->setUpdatesEnabled(true); });
        for (int i = 0; i < pages.pageCount(); ++i)
            pages.setScriptMark(i, mark);
        // The rows' first lines are converted as the list shows them, from the book's own text: one
        // conversion per row, however many commands came before.
        m_rows->setCaptionFilter([script = &m_script, mark](const QString &text) {
            return Cp936::toUnicode(script->convertTexts({Cp936::fromUnicode(text)}, mark).value(0));
        });
    }
    // Painting converts the lines of the pages now in view.
    m_view->viewport()->repaint();
}
