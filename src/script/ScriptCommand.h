#pragma once

#include "script/PageScript.h"

#include <QObject>

class PageListModel;
class PageView;
class QWidget;
class ReaderSession;

// The two script commands: every page's script mark is set and the page list's first-line column
// converted at once; a page's lines convert when it is painted.
class ScriptCommand final : public QObject
{
    Q_OBJECT
public:
    // parent receives the message when the converter cannot be loaded.
    ScriptCommand(ReaderSession &session, PageListModel *rows, QWidget *pageList, PageView *view, QWidget *parent);

    void toSimplified();
    void toTraditional();
    // Converts page's lines to its script mark, once per mark; called before a page paints.
    void convertPage(int page);

    PageScript &pageScript()
    {
        return m_script;
    }

private:
    // mark 1: Traditional to Simplified, mark 2: Simplified to Traditional. When the converter
    // cannot be loaded its message is shown and nothing changes.
    void run(int mark);

    ReaderSession &m_session;
    PageListModel *m_rows;
    QWidget *m_pageList;
    PageView *m_view;
    QWidget *m_parent;
    PageScript m_script;
};
