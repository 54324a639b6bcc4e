#include "window/WindowRoom.h"

#include "settings/Options.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {
// Often enough that the bars follow the pointer without a felt delay; the pointer is only asked
// while the page is alone.
constexpr int kPointerWatchMs = 150;
} // namespace

WindowRoom::WindowRoom(QMainWindow &window, QAction *sidePanelAction, QAction *fullScreenAction,
                       QSplitter *mainSplitter, QSplitter *sidePanel, QWidget *pageView, QWidget *toolBar)
    : QObject(&window), m_window(window), m_mainSplitter(mainSplitter), m_sidePanelSplitter(sidePanel),
      m_pageView(pageView), m_sidePanel(sidePanelAction), m_fullScreen(fullScreenAction), m_toolBar(toolBar),
      m_pointerWatch(new QTimer(this))
{
    // The page view gets no mouse moves without a button held, so the pointer is asked instead.
    m_pointerWatch->setInterval(kPointerWatchMs);
    connect(m_pointerWatch, &QTimer::timeout, this, [this] { followPointer(QCursor::pos()); });
}

QSize WindowRoom::minimumFor(const QRect &available, const QSize &frame)
{
    // The window's own least size, unless the screen (less the frame around the window) is
    // smaller: a scaled screen of 1366 x 768 at 1.5 leaves 910 x 512.
    const QSize room = (available.size() - frame).expandedTo(QSize(160, 120));
    return kLeastSize.boundedTo(room);
}

void WindowRoom::fitScreen()
{
    const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frame = m_window.isVisible()
                            ? (m_window.frameGeometry().size() - m_window.size()).expandedTo(QSize(0, 0))
                            : QSize(0, 0);
    const QRect available = screen->availableGeometry();
    m_fittedFrame = frame;
    m_window.setMinimumSize(minimumFor(available, frame));
    // A kept size larger than the screen now is (a lower resolution, a larger scale) is cut to it.
    if (!m_window.isMaximized() && !m_window.isFullScreen()) {
        QRect place = m_window.geometry();
        const QSize most = (available.size() - frame).expandedTo(m_window.minimumSize());
        place.setSize(place.size().boundedTo(most));
        if (!available.contains(place))
            place.moveTopLeft(QPoint(std::clamp(place.left(), available.left(), available.right() - place.width()),
                                     std::clamp(place.top(), available.top(), available.bottom() - place.height())));
        m_window.setGeometry(place);
    }
}

void WindowRoom::restore(const Options &stored)
{
    m_maximizedAtStart = stored.Maximized;
    m_fullScreenAtStart = stored.FullScreen;
    fitScreen();
    if (stored.hasGeometry()) {
        QRect place(stored.Left, stored.Top, stored.Width, stored.Height);
        // A place on a screen that is gone (a second monitor unplugged) comes back on the first.
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(place);
        if (!onScreen && QGuiApplication::primaryScreen())
            place.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        m_window.setGeometry(place);
        fitScreen();
    }
    if (stored.SidePanelWidth > 0) {
        const QList<int> sizes = m_mainSplitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        m_mainSplitter->setSizes({stored.SidePanelWidth, std::max(1, total - stored.SidePanelWidth)});
        m_sidePanelWidth = stored.SidePanelWidth;
    }
    if (stored.FileListHeight > 0) {
        const QList<int> sizes = m_sidePanelSplitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        m_sidePanelSplitter->setSizes({stored.FileListHeight, std::max(1, total - stored.FileListHeight)});
        m_fileListHeight = stored.FileListHeight;
    }
    setSidePanelShown(stored.SidePanel);
}

bool WindowRoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        m_window.isVisible() &&
        (m_window.frameGeometry().size() - m_window.size()).expandedTo(QSize(0, 0)) != m_fittedFrame)
        QTimer::singleShot(0, this, &WindowRoom::fitScreen);
    return QObject::eventFilter(watched, event);
}

void WindowRoom::showAtStart()
{
    m_window.installEventFilter(this);
    // The least size follows the screen the window is on, and its scale.
    m_window.winId();
    if (QWindow *handle = m_window.windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
            fitScreen();
            if (screen)
                connect(screen, &QScreen::availableGeometryChanged, this, &WindowRoom::fitScreen, Qt::UniqueConnection);
        });
        if (QScreen *screen = handle->screen())
            connect(screen, &QScreen::availableGeometryChanged, this, &WindowRoom::fitScreen, Qt::UniqueConnection);
    }
    m_maximizedBeforeFullScreen = m_maximizedAtStart;
    if (m_fullScreenAtStart) {
        enterPageAlone();
        m_window.showFullScreen();
    } else if (m_maximizedAtStart)
        m_window.showMaximized();
    else
        m_window.show();
    m_fullScreen->setChecked(m_window.isFullScreen());
}

void WindowRoom::capture(Options &o) const
{
    // A window that never showed has no place of its own: what was stored stays.
    if (!m_window.windowHandle())
        return;
    const bool fullScreen = m_window.isFullScreen();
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
    // Full screen hides the side panel for the while: the panel kept is the one it comes back to.
    o.SidePanel = m_pageAlone ? m_sidePanelBeforeFullScreen : sidePanelShown();
    o.SidePanelWidth = sidePanelShown() ? m_mainSplitter->sizes().value(0) : m_sidePanelWidth;
    o.FileListHeight = sidePanelShown() ? m_sidePanelSplitter->sizes().value(0) : m_fileListHeight;
}

void WindowRoom::toggleFullScreen()
{
    if (m_window.isFullScreen() || m_pageAlone) {
        leavePageAlone();
        if (m_maximizedBeforeFullScreen)
            m_window.showMaximized();
        else
            m_window.showNormal();
    } else {
        m_maximizedBeforeFullScreen = m_window.isMaximized();
        enterPageAlone();
        m_window.showFullScreen();
    }
    m_fullScreen->setChecked(m_window.isFullScreen());
}

void WindowRoom::enterPageAlone()
{
    if (m_pageAlone)
        return;
    m_pageAlone = true;
    m_sidePanelBeforeFullScreen = sidePanelShown();
    m_statusBarBeforeFullScreen = !m_window.statusBar()->isHidden();
    setTopBarsShown(false);
    m_window.statusBar()->hide();
    setSidePanelShown(false);
    // The page view to the screen's edges.
    if (QLayout *frame = m_mainSplitter->parentWidget()->layout()) {
        m_marginsBeforeFullScreen = frame->contentsMargins();
        frame->setContentsMargins(0, 0, 0, 0);
    }
    m_pointerWatch->start();
}

void WindowRoom::leavePageAlone()
{
    if (!m_pageAlone)
        return;
    m_pageAlone = false;
    m_pointerWatch->stop();
    setTopBarsShown(true);
    m_window.statusBar()->setVisible(m_statusBarBeforeFullScreen);
    if (QLayout *frame = m_mainSplitter->parentWidget()->layout())
        frame->setContentsMargins(m_marginsBeforeFullScreen);
    setSidePanelShown(m_sidePanelBeforeFullScreen);
}

void WindowRoom::setTopBarsShown(bool shown)
{
    m_topBarsRevealed = shown && m_pageAlone;
    m_window.menuBar()->setVisible(shown);
    m_toolBar->setVisible(shown);
}

void WindowRoom::followPointer(const QPoint &globalPos)
{
    if (!m_pageAlone)
        return;
    const QPoint at = m_window.mapFromGlobal(globalPos);
    if (!m_topBarsRevealed) {
        if (at.y() <= 1 && at.x() >= 0 && at.x() < m_window.width())
            setTopBarsShown(true);
        return;
    }
    // An open menu of the bar keeps it; below the tool bar's bottom edge both go again.
    if (QApplication::activePopupWidget())
        return;
    const int barsBottom = m_toolBar->mapTo(&m_window, QPoint(0, m_toolBar->height())).y();
    if (at.y() > barsBottom)
        setTopBarsShown(false);
}

void WindowRoom::toggleSidePanel()
{
    setSidePanelShown(!sidePanelShown());
}

bool WindowRoom::sidePanelShown() const
{
    return !m_sidePanelSplitter->isHidden();
}

void WindowRoom::setSidePanelShown(bool shown)
{
    if (!shown && sidePanelShown()) {
        m_sidePanelWidth = m_mainSplitter->sizes().value(0);
        m_fileListHeight = m_sidePanelSplitter->sizes().value(0);
    }
    m_sidePanelSplitter->setVisible(shown);
    m_sidePanel->setChecked(shown);
    // The page view takes the focus the hidden lists held, so the page keys keep working.
    if (!shown)
        m_pageView->setFocus(Qt::OtherFocusReason);
}
