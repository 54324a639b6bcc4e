#include "window/WindowPalette.h"

#include "platform/WinColor.h"
#include "reader/NightPaper.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace {
// The kinds of widget a desktop theme may give a palette of their own (QPlatformTheme::Palette).
const char *const kThemedKinds[] = {
    "QMenu",       "QMenuBar",  "QToolButton",       "QAbstractButton",  "QCheckBox", "QRadioButton",
    "QHeaderView", "QComboBox", "QAbstractItemView", "QMessageBoxLabel", "QTabBar",   "QLabel",
    "QGroupBox",   "QTextEdit", "QTextControl",      "QLineEdit"};
} // namespace

WindowPalette::WindowPalette(QWidget &window, const QColor &dayWindowColor)
    : QObject(&window), m_window(window), m_dayWindowColor(dayWindowColor), m_desktop(QApplication::palette()),
      m_desktopToolTip(QToolTip::palette())
{
    for (const char *kind : kThemedKinds)
        m_desktopKinds.append(QApplication::palette(kind));
    apply();
}


void WindowPalette::setNight(bool night)
{
    if (night == m_night)
        return;
    m_night = night;
    apply();
}

bool WindowPalette::desktopIsDark() const
{
    return m_desktop.color(QPalette::Window).lightness() < m_desktop.color(QPalette::WindowText).lightness();
}

void WindowPalette::apply()
{
    if (m_night) {
        const QPalette night = nightPalette();
        // The application's palette reaches the menus, pop-ups and dialogs, which are windows of
        // their own; the window itself holds its own palette and takes it too.
        QApplication::setPalette(night);
        for (const char *kind : kThemedKinds)
            QApplication::setPalette(night, kind);
        QToolTip::setPalette(night);
        m_window.setPalette(night);
        tellUnshownWindows();
        return;
    }
    QApplication::setPalette(m_desktop);
    for (qsizetype i = 0; i < m_desktopKinds.size(); ++i)
        QApplication::setPalette(m_desktopKinds[i], kThemedKinds[i]);
    QToolTip::setPalette(m_desktopToolTip);
    tellUnshownWindows();
    QPalette day = m_desktop;
    // The window's own pale background suits a light desktop only: on a dark one its text is light.
    if (!desktopIsDark())
        day.setColor(QPalette::Window, m_dayWindowColor);
    m_window.setPalette(day);
}

void WindowPalette::tellUnshownWindows()
{
    // Qt tells a new application palette to the windows it has made on the screen: a menu or a
    // dialog never shown yet has none and would keep the old palette when it first opens.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->windowHandle()) {
            QEvent changed(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(widget, &changed);
        }
    }
}

QPalette WindowPalette::nightPalette()
{
    const QColor paper = colorFromInt(NightPaper::kPaper);
    const QColor text = colorFromInt(NightPaper::kText);
    const QColor view = colorFromInt(NightPaper::kView);
    // Between the paper and the text: raised controls, frames, and what is out of use.
    const QColor raised = paper.lighter(150);
    const QColor dimText = QColor::fromRgb((text.red() + paper.red()) / 2, (text.green() + paper.green()) / 2,
                                           (text.blue() + paper.blue()) / 2);
    QPalette p(text, paper);
    p.setColor(QPalette::Window, paper);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, view);
    p.setColor(QPalette::AlternateBase, paper);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, raised.lighter(140));
    p.setColor(QPalette::Midlight, raised.lighter(115));
    p.setColor(QPalette::Mid, paper.lighter(120));
    p.setColor(QPalette::Dark, view);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x3A, 0x5F, 0x8A));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimText);
    p.setColor(QPalette::Link, QColor(0x7F, 0xB2, 0xE5));
    p.setColor(QPalette::LinkVisited, QColor(0xB0, 0x98, 0xE0));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimText);
    p.setColor(QPalette::Disabled, QPalette::Base, paper);
    p.setColor(QPalette::Disabled, QPalette::Button, paper);
    return p;
}
