/*
 * Adds the side-panel and full-screen commands to the options menu and carries the window's place,
 * state and pane sizes between the window and a ComfortOptions. restore applies the place and
 * sizes but only notes the maximised and full-screen flags; showAtStart acts on them, so restore
 * has to run first. capture writes the present state back, falling on the remembered members for
 * what a hidden panel or a full-screen window can no longer tell.
 */
#include "reader/WindowRoom.h"

#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"
#include "settings/ComfortOptions.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QWindow>
#include <algorithm>

WindowRoom::WindowRoom(TFrmPagelark &window) : QObject(&window), m_window(window)
{
    QMenu *menu = window.M_Option;
    menu->addSeparator()->setObjectName(QStringLiteral("N_Room"));
    m_sidePanel = menu->addAction(QStringLiteral("显示侧栏(&P)"));
    m_sidePanel->setObjectName(QStringLiteral("M_SidePanel"));
    m_sidePanel->setCheckable(true);
    m_sidePanel->setChecked(true);
    m_sidePanel->setShortcut(QKeySequence(Qt::Key_F9));
    m_fullScreen = menu->addAction(QStringLiteral("全屏(&U)"));
    m_fullScreen->setObjectName(QStringLiteral("M_FullScreen"));
    m_fullScreen->setCheckable(true);
    m_fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    // Shortcuts of the window, so they also act while the menu bar is out of reach.
    m_sidePanel->setShortcutContext(Qt::WindowShortcut);
    m_fullScreen->setShortcutContext(Qt::WindowShortcut);
    // A click or shortcut emits triggered but setChecked does not, so the setChecked calls that
    // sync the menu marks never toggle a second time.
    connect(m_sidePanel, &QAction::triggered, this, &WindowRoom::toggleSidePanel);
    connect(m_fullScreen, &QAction::triggered, this, &WindowRoom::toggleFullScreen);
}

void WindowRoom::restore(const ComfortOptions &stored)
{
    m_maximizedAtStart = stored.Maximized;
    m_fullScreenAtStart = stored.FullScreen;
    if (stored.hasGeometry()) {
        QRect place(stored.Left, stored.Top, stored.Width, stored.Height);
        // A place on a screen that is gone (a second monitor unplugged) comes back on the first.
        bool onScreen = false;
        // Any overlap with a screen's available area keeps the stored place; otherwise only the
        // corner moves and the size stays.
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(place);
        if (!onScreen && QGuiApplication::primaryScreen())
            place.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        m_window.setGeometry(place);
    }
    if (stored.SidePanelWidth > 0) {
        const QList<int> sizes = m_window.RzSplitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // With a total of 1000 and a stored width of 250 the panes get 250 and 750; the floor of 1
        // keeps the second size positive when the stored width reaches the total.
        m_window.RzSplitter1->setSizes({stored.SidePanelWidth, std::max(1, total - stored.SidePanelWidth)});
        m_sidePanelWidth = stored.SidePanelWidth;
    }
    if (stored.FileListHeight > 0) {
        const QList<int> sizes = m_window.Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        m_window.Splitter1->setSizes({stored.FileListHeight, std::max(1, total - stored.FileListHeight)});
        m_fileListHeight = stored.FileListHeight;
    }
    // Runs after the splitter sizes are set, because hiding the panel reads them into the
    // remembered members.
    setSidePanelShown(stored.SidePanel);
}

void WindowRoom::showAtStart()
{
    // Noted before a full-screen start too, so that leaving full screen later gives a maximised
    // window if both flags were stored.
    m_maximizedBeforeFullScreen = m_maximizedAtStart;
    if (m_fullScreenAtStart)
        m_window.showFullScreen();
    else if (m_maximizedAtStart)
        m_window.showMaximized();
    else
        m_window.show();
    m_fullScreen->setChecked(m_window.isFullScreen());
}

void WindowRoom::capture(ComfortOptions &o) const
{
    // A window that never showed has no place of its own: what was stored stays.
    if (!m_window.windowHandle())
        return;
    const bool fullScreen = m_window.isFullScreen();
    // In full screen the maximised state comes from the note taken on entry.
    const bool maximized = fullScreen ? m_maximizedBeforeFullScreen : m_window.isMaximized();
    // The size to come back to when the window is neither maximised nor full screen.
    QRect normal = (fullScreen || maximized) ? m_window.normalGeometry() : m_window.geometry();
    if (!normal.isValid())
        normal = m_window.geometry();
    o.Left = normal.left();
    o.Top = normal.top();
    o.Width = normal.width();
    o.Height = normal.height();
    o.Maximized = maximized;
    o.FullScreen = fullScreen;
    o.SidePanel = sidePanelShown();
    // QSplitter gives a hidden widget a size of 0, so with the panel hidden the sizes noted before
    // hiding are stored instead.
    o.SidePanelWidth = sidePanelShown() ? m_window.RzSplitter1->sizes().value(0) : m_sidePanelWidth;
    o.FileListHeight = sidePanelShown() ? m_window.Splitter1->sizes().value(0) : m_fileListHeight;
}

void WindowRoom::toggleFullScreen()
{
    if (m_window.isFullScreen()) {
        if (m_maximizedBeforeFullScreen)
            m_window.showMaximized();
        else
            m_window.showNormal();
    } else {
        m_maximizedBeforeFullScreen = m_window.isMaximized();
        m_window.showFullScreen();
    }
    m_fullScreen->setChecked(m_window.isFullScreen());
}

void WindowRoom::toggleSidePanel()
{
    setSidePanelShown(!sidePanelShown());
}

bool WindowRoom::sidePanelShown() const
{
    // isHidden tells the panel's own state, whereas isVisible would also be false while the whole
    // window is hidden.
    return !m_window.Splitter1->isHidden();
}

void WindowRoom::setSidePanelShown(bool shown)
{
    // Sizes are noted only on the change from shown to hidden; a repeated hide would overwrite
    // them with 0.
    if (!shown && sidePanelShown()) {
        m_sidePanelWidth = m_window.RzSplitter1->sizes().value(0);
        m_fileListHeight = m_window.Splitter1->sizes().value(0);
    }
    m_window.Splitter1->setVisible(shown);
    m_sidePanel->setChecked(shown);
    // The page view takes the focus the hidden lists held, so the page keys keep working.
    if (!shown)
        m_window.ScrollBoxPages->setFocus(Qt::OtherFocusReason);
}
