#include "reader/AutoScroller.h"

#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

AutoScroller::AutoScroller(TFrmPagelark &window) : m_window(window) {}

void AutoScroller::toggle()
{
    TFrmPagelark &w = m_window;
    if (w.pages().pageCount() == 0) {
        w.TimerScroll->stop();
    } else if (w.TimerScroll->isActive()) {
        w.TimerScroll->stop();
    } else {
        w.startTimerScroll();
    }
    showState(w.TimerScroll->isActive());
}

void AutoScroller::showState(bool on)
{
    m_window.BtnAutoScroll->setChecked(on);
    m_window.BtnAutoScroll->setToolTip(on ? QStringLiteral("取消自动滚屏") : QStringLiteral("自动滚屏"));
    m_window.M_AutoScroll->setText(on ? QStringLiteral("取消自动滚屏(&S)") : QStringLiteral("自动滚屏(&S)"));
}

bool AutoScroller::busy() const
{
    // An open lets pending messages run, and a tick there would start a second open or scroll the
    // view under a rebuild; a modal dialog (an export among them) has the reader's attention.
    return m_window.isOpening() || QApplication::activeModalWidget() != nullptr;
}

void AutoScroller::tick()
{
    if (busy())
        return;
    TFrmPagelark &w = m_window;
    PageView *view = w.ScrollBoxPages;
    const int before = view->verticalPosition();
    view->setVerticalPosition(before + w.LineFonts[1].TextHeight + w.PageMsg.LineSpacing);
    if (view->verticalPosition() != before)
        return;
    if (!w.AutoOpenNext) {
        stop();
        return;
    }
    continueInNextFile();
}

QTreeWidgetItem *AutoScroller::nextRow() const
{
    const QTreeWidget *list = m_window.RzListViewFiles;
    const QString open = m_window.openBookPath();
    const int rows = list->topLevelItemCount();
    for (int i = 0; i < rows; ++i) {
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == open)
            return i + 1 < rows ? list->topLevelItem(i + 1) : nullptr;
    }
    return nullptr;
}

void AutoScroller::continueInNextFile()
{
    TFrmPagelark &w = m_window;
    QTreeWidgetItem *next = nextRow();
    if (!next) {
        stop();
        return;
    }
    w.RzListViewFiles->setCurrentItem(next, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.RzListViewFiles->scrollToItem(next, QAbstractItemView::EnsureVisible);
    // The open lets pending messages run: no tick may start a second open meanwhile.
    w.TimerScroll->stop();
    const bool opened = w.OpenBook(next->data(0, Qt::UserRole).toString(), true);
    w.startTimerScroll();
    if (!opened)
        stop();
}

void AutoScroller::stop()
{
    // What a click on the running button does, but never a start: a tick may also come from a
    // direct call while the timer is off.
    m_window.TimerScroll->stop();
    showState(false);
}
