#include "script/ScriptCommand.h"

#include "platform/MessageBoxes.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "reader/ShownText.h"
#include "script/ScriptConverter.h"

ScriptCommand::ScriptCommand(ReaderSession &session, PageView *view, QWidget *parent)
    : QObject(parent), m_session(session), m_view(view), m_parent(parent)
{
    m_session.shownText().setConversion(
        [this](PageModel &pages, int page) { m_script.convertPageScript(pages, page); },
        [this](const QList<QByteArray> &texts, int script) { return m_script.convertTexts(texts, script); });
}

void ScriptCommand::toSimplified()
{
    run(1);
}

void ScriptCommand::toTraditional()
{
    run(2);
}

void ScriptCommand::run(int mark)
{
    const auto target = mark == 1 ? ScriptConverter::Target::Simplified : ScriptConverter::Target::Traditional;
    const QString message = ScriptConverter::prepare(target);
    if (!message.isEmpty()) {
        MessageBoxes::notice(m_parent, message);
        return;
    }
    // Kept with the book, which opens in it again; a record that cannot be written is said.
    const QString notKept =
        m_session.showScript(mark == 1 ? ShownText::Script::Simplified : ShownText::Script::Traditional);
    // Painting converts the lines of the pages now in view.
    m_view->viewport()->repaint();
    if (!notKept.isEmpty())
        MessageBoxes::error(m_parent, notKept);
}
