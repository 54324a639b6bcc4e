#pragma once

#include <QObject>

struct ComfortOptions;
class QAction;
class TFrmPagelark;

// The room the window gives the page: full screen (F11), the side panel of file and page lists
// shown or hidden (F9), and the window's place, size, state and splitters kept across starts.
class WindowRoom final : public QObject
{
    Q_OBJECT
public:
    // Adds the commands to the options menu, behind a separator after its own items.
    explicit WindowRoom(TFrmPagelark &window);

    // Puts the stored size, place, splitters and side panel on the window before it shows.
    void restore(const ComfortOptions &stored);
    // Shows the window as it was left: full screen, maximised (also at the first start) or normal.
    void showAtStart();
    // Writes the window's present place, state, splitters and side panel into options.
    void capture(ComfortOptions &options) const;

    void toggleFullScreen();
    void toggleSidePanel();
    bool sidePanelShown() const;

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

    TFrmPagelark &m_window;
    QAction *m_sidePanel = nullptr;
    QAction *m_fullScreen = nullptr;
    bool m_maximizedAtStart = true;
    bool m_fullScreenAtStart = false;
    bool m_maximizedBeforeFullScreen = false;
    // The side panel's width and the file list's height while shown, kept while the panel is hidden.
    int m_sidePanelWidth = 0;
    int m_fileListHeight = 0;
};
