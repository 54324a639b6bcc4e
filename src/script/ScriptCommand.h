#pragma once

#include "script/PageScript.h"

#include <QObject>

class PageView;
class QWidget;
class ReaderSession;

// The two script commands: they set the script the open book's text is shown in (the session's
// shown text) and have the pages in view drawn in it at once. The shown text converts through the
// command's PageScript: a page's lines when it is painted, a page list row when it is shown.
class ScriptCommand final : public QObject
{
    Q_OBJECT
public:
    // parent receives the message when the converter cannot be loaded.
    ScriptCommand(ReaderSession &session, PageView *view, QWidget *parent);

    void toSimplified();
    void toTraditional();

    PageScript &pageScript()
    {
        return m_script;
    }

private:
    // mark 1: Traditional to Simplified, mark 2: Simplified to Traditional. When the converter
    // cannot be loaded its message is shown and nothing changes.
    void run(int mark);

    ReaderSession &m_session;
    PageView *m_view;
    QWidget *m_parent;
    PageScript m_script;
};
