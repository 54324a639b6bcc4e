#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>

class QWidget;

// The colours of the window around the page. By day: the desktop's palette, with the window's own
// pale background. At night: a dark palette drawn from the night paper's colours, for the whole
// application, so the side panel, lists, tabs, menus, bars, the find bar and the dialogs go dark
// with the page.
class WindowPalette final : public QObject
{
    Q_OBJECT
public:
    // Takes the application's palette as it is now as the desktop's.
    WindowPalette(QWidget &window, const QColor &dayWindowColor);
    // Night on or off; off gives the desktop's palettes back to the application (the window calls
    // it so before it goes, while its widgets are whole).
    void setNight(bool night);
    bool isNight() const
    {
        return m_night;
    }
    // True when the desktop's own palette is dark (light text on a dark window).
    bool desktopIsDark() const;

    static QPalette nightPalette();

private:
    void apply();
    void tellUnshownWindows();

    QWidget &m_window;
    QColor m_dayWindowColor;
    QPalette m_desktop;
    // The desktop's palettes of single kinds of widget (menus, tool tips, ...), which a desktop
    // theme may set apart from its palette.
    QList<QPalette> m_desktopKinds;
    QPalette m_desktopToolTip;
    bool m_night = false;
};
