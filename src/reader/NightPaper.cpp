/*
 * Switches the reader window between its day colours and a darker night set through a checkable
 * menu action. Turning night on stores the shown paper, text, view and picture setting in m_day
 * before overwriting them in the window; turning it off lets keepDayColours decide, colour by
 * colour, what comes back from m_day.
 */
#include "reader/NightPaper.h"

#include "platform/WinColor.h"
#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"
#include "settings/Options.h"

#include <QAction>
#include <QMenu>

NightPaper::NightPaper(TFrmPagelark &window) : QObject(&window), m_window(window)
{
    m_action = window.M_Option->addAction(QStringLiteral("夜间纸张(&N)"));
    m_action->setObjectName(QStringLiteral("M_NightPaper"));
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Bound to triggered, which setChecked does not emit, so setNight can update the tick without
    // calling itself again.
    connect(m_action, &QAction::triggered, this, &NightPaper::toggle);
}

NightPaper::Colours NightPaper::shown() const
{
    return {m_window.PageMsg.PageColor, m_window.LineFonts[1].Color,
            int(colorToInt(m_window.ScrollBoxPages->viewColor())), m_window.PageMsg.UseBg};
}

void NightPaper::show(const Colours &c, bool reloadPicture)
{
    m_window.PageMsg.PageColor = c.paper;
    m_window.LineFonts[1].Color = c.text;
    m_window.PageMsg.UseBg = c.useBg;
    m_window.ScrollBoxPages->setViewColor(colorFromInt(c.view));
    if (reloadPicture && c.useBg)
        BuildPageBitmap(m_window.PageMsg, m_window.LineFonts[1], true);
    m_window.ScrollBoxPages->redrawAll();
}

void NightPaper::setNight(bool night)
{
    if (night == m_night)
        return;
    if (night) {
        // Taken before show(), which overwrites the values shown() reads.
        m_day = shown();
        show({kPaper, kText, kView, false}, false);
    } else {
        // m_night is still true here, and must be: without it keepDayColours returns early and
        // would hand the night colours back as the day's.
        Options day;
        keepDayColours(day);
        show({day.PageColor, day.FontColor, day.ViewColor, day.UseBg}, true);
    }
    m_night = night;
    m_action->setChecked(night);
}

void NightPaper::toggle()
{
    setNight(!m_night);
}

void NightPaper::keepDayColours(Options &o) const
{
    const Colours now = shown();
    o.PageColor = now.paper;
    o.FontColor = now.text;
    o.ViewColor = now.view;
    o.UseBg = now.useBg;
    if (!m_night)
        return;
    // Only a colour still showing the night value goes back to the day's; one the reader changed
    // meanwhile is the reader's choice.
    if (now.paper == kPaper && !now.useBg) {
        o.PageColor = m_day.paper;
        o.UseBg = m_day.useBg;
    }
    if (now.text == kText)
        o.FontColor = m_day.text;
    if (now.view == kView)
        o.ViewColor = m_day.view;
}
