#pragma once

#include <QList>

class PageLook;
class PageTurner;
class PageView;
class QKeyEvent;
class QObject;
class QWidget;

// The page keys, seen by the window before the focused control: PageUp/PageDown turn a screen
// wherever the focus is; Space/Shift+Space do so in the page view and the lists; Home/End go to
// the first and last page and the arrows move by one display line in the page view. Keys typed
// into a text box stay there.
class PageKeys final
{
public:
    // lists: the controls where Space turns a screen besides the view; sliders: the controls that
    // must not also take PageUp/PageDown.
    PageKeys(PageView *view, PageTurner &turner, const PageLook &look, QList<const QWidget *> lists,
             QList<const QWidget *> sliders);

    // True when the key was used up and the focused control must not also get it.
    bool handle(const QObject *watched, const QKeyEvent *event);

private:
    PageView *m_view;
    PageTurner &m_turner;
    const PageLook &m_look;
    QList<const QWidget *> m_lists;
    QList<const QWidget *> m_sliders;
};
