#include "reader/AutoScroller.h"

#include "reader/PageLook.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

AutoScroller::AutoScroller(ReaderSession &session, const SettingsStore &settings, const PageLook &look, PageView *view,
                           QTreeWidget *fileList, QAction *command, QObject *parent)
    : QObject(parent), m_session(session), m_settings(settings), m_look(look), m_view(view), m_fileList(fileList),
      m_command(command), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TimerScroll"));
    connect(m_timer, &QTimer::timeout, this, &AutoScroller::tick);
    connect(command, &QAction::triggered, this, &AutoScroller::toggle);
}

void AutoScroller::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    // A Qt timer of 0 ms fires on every pass of the event loop: such an interval never ticks.
    if (milliseconds > 0)
        m_timer->setInterval(milliseconds);
    else
        m_timer->stop();
}

bool AutoScroller::isRunning() const
{
    return m_timer->isActive();
}

bool AutoScroller::start()
{
    if (m_interval <= 0)
        return false;
    m_timer->start();
    return true;
}

void AutoScroller::toggle()
{
    if (m_session.pages().pageCount() == 0 || m_timer->isActive())
        m_timer->stop();
    else
        start();
    showState(m_timer->isActive());
}

void AutoScroller::showState(bool on)
{
    m_command->setChecked(on);
    m_command->setToolTip(on ? QStringLiteral("取消自动滚屏") : QStringLiteral("自动滚屏"));
    m_command->setText(on ? QStringLiteral("取消自动滚屏(&S)") : QStringLiteral("自动滚屏(&S)"));
}

bool AutoScroller::busy() const
{
    // A book on its way replaces the one shown: the scroll waits for it. A modal dialog (an export
    // among them) has the reader's attention.
    return m_session.isOpening() || QApplication::activeModalWidget() != nullptr;
}

void AutoScroller::tick()
{
    // Never spin: a timer started with an interval of 0 or less stops at its first tick.
    if (m_interval <= 0) {
        m_timer->stop();
        return;
    }
    if (busy())
        return;
    const int before = m_view->verticalPosition();
    m_view->setVerticalPosition(before + m_look.lineAdvance());
    if (m_view->verticalPosition() != before)
        return;
    if (!m_settings.options().AutoOpenNext) {
        stop();
        return;
    }
    continueInNextFile();
}

QString AutoScroller::selectRowAfter(QTreeWidget *fileList, const QString &path)
{
    const int rows = fileList->topLevelItemCount();
    for (int i = 0; i + 1 < rows; ++i) {
        if (fileList->topLevelItem(i)->data(0, Qt::UserRole).toString() == path) {
            QTreeWidgetItem *next = fileList->topLevelItem(i + 1);
            fileList->setCurrentItem(next, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            fileList->scrollToItem(next, QAbstractItemView::EnsureVisible);
            return next->data(0, Qt::UserRole).toString();
        }
    }
    return QString();
}

void AutoScroller::continueInNextFile()
{
    const QString next = selectRowAfter(m_fileList, m_session.path());
    if (next.isEmpty()) {
        stop();
        return;
    }
    // The scroll goes on in the next book once it is open, and ends when it cannot be.
    m_timer->stop();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&m_session, &ReaderSession::openFinished, this, [this, once](ReaderSession::OpenResult result) {
        disconnect(*once);
        if (result == ReaderSession::OpenResult::Opened || result == ReaderSession::OpenResult::AlreadyOpen)
            start();
        else
            stop();
    });
    m_session.open(next, true);
}

void AutoScroller::stop()
{
    // What a click on the running button does, but never a start: a tick may also come from a
    // direct call while the timer is off.
    m_timer->stop();
    showState(false);
}
