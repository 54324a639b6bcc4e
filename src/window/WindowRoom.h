#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

struct Options;
class QAction;
class QMainWindow;
class QPoint;
class QTimer;
class QSplitter;
class QWidget;

// The room the window gives the page: full screen (F11), where the page view is alone on the
// screen, the side panel of file and page lists shown or hidden (F9), and the window's place, size,
// state and splitters kept across starts.
class WindowRoom final : public QObject
{
    Q_OBJECT
public:
    // Shows its state on the two checkable commands the window built (the window connects them to
    // the toggles). mainSplitter holds the side panel and the pages; the page view takes the focus
    // when the panel hides. Full screen hides toolBar with the window's menu bar and status bar.
    WindowRoom(QMainWindow &window, QAction *sidePanelAction, QAction *fullScreenAction, QSplitter *mainSplitter,
               QSplitter *sidePanel, QWidget *pageView, QWidget *toolBar);

    // The window's least size: 720 x 520, or what the available screen less the window's frame
    // holds when that is smaller.
    static constexpr QSize kLeastSize{720, 520};
    static QSize minimumFor(const QRect &available, const QSize &frame);
    // Fits the least size and a normal window's size and place to the screen the window is on.
    void fitScreen();
    // Puts the stored size, place, splitters and side panel on the window before it shows.
    void restore(const Options &stored);
    // Shows the window as it was left: full screen, maximised (also at the first start) or normal.
    void showAtStart();
    // Writes the window's present place, state, splitters and side panel into options.
    void capture(Options &options) const;

    void toggleFullScreen();
    void toggleSidePanel();
    bool sidePanelShown() const;
    // Full screen with the page alone; Esc then comes back.
    bool isPageAlone() const
    {
        return m_pageAlone;
    }
    // In full screen, the pointer at the screen's top edge shows the menu bar and the tool bar until
    // it moves below them (or out of an open menu). Called with the pointer's global place, by a
    // timer while the page is alone.
    void followPointer(const QPoint &globalPos);

protected:
    // The window manager tells the frame's size only once the window is on the screen: the least
    // size is fitted again when it is known or changes.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    QAction *fullScreenAction() const
    {
        return m_fullScreen;
    }
    QAction *sidePanelAction() const
    {
        return m_sidePanel;
    }

private:
    void setSidePanelShown(bool shown);
    void enterPageAlone();
    void leavePageAlone();
    void setTopBarsShown(bool shown);

    QMainWindow &m_window;
    QSplitter *m_mainSplitter;
    QSplitter *m_sidePanelSplitter;
    QWidget *m_pageView;
    QAction *m_sidePanel = nullptr;
    QAction *m_fullScreen = nullptr;
    QWidget *m_toolBar;
    QTimer *m_pointerWatch;
    bool m_pageAlone = false;
    bool m_topBarsRevealed = false;
    // What full screen hid, to bring it back as it was.
    bool m_sidePanelBeforeFullScreen = true;
    bool m_statusBarBeforeFullScreen = true;
    QMargins m_marginsBeforeFullScreen; // the frame around the splitter
    QSize m_fittedFrame{-1, -1};        // the window's frame when the least size was last fitted
    bool m_maximizedAtStart = true;
    bool m_fullScreenAtStart = false;
    bool m_maximizedBeforeFullScreen = false;
    // The side panel's width and the file list's height while shown, kept while the panel is hidden.
    int m_sidePanelWidth = 0;
    int m_fileListHeight = 0;
};
