/*
 * Reports the opening of a book in the status bar, driven by the session's signals: the start puts
 * up the name, progress adds a percentage, and the finish removes the text and switches the cancel
 * action off. m_shown and m_percent carry the last text and figure between those signals.
 */
#include "reader/OpenStatus.h"

#include "reader/ReaderSession.h"

#include <QAction>
#include <QFileInfo>
#include <QStatusBar>

namespace {
// Long enough to be read after a cancel.
constexpr int kCancelledMs = 5000;
} // namespace

OpenStatus::OpenStatus(ReaderSession &session, QStatusBar *statusBar, QAction *cancel, QObject *parent)
    : QObject(parent), m_session(session), m_statusBar(statusBar), m_cancel(cancel)
{
    connect(cancel, &QAction::triggered, &session, &ReaderSession::cancelOpen);
    connect(&session, &ReaderSession::openStarted, this, [this](const QString &path) {
        m_percent = -1;
        m_cancel->setEnabled(true);
        show(openingText(path, m_percent));
    });
    connect(&session, &ReaderSession::openProgress, this, [this](qint64 done, qint64 total) {
        // 1 of 4 MB read gives 25; a total of zero cannot be divided by, so it counts as not known
        // yet.
        const int percent = total > 0 ? int(done * 100 / total) : -1;
        // Signals within one percent change nothing, so the status bar is written only when the
        // figure moves.
        if (percent == m_percent)
            return;
        m_percent = percent;
        show(openingText(m_session.openingPath(), percent));
    });
    connect(&session, &ReaderSession::openFinished, this, [this](ReaderSession::OpenResult result) {
        // A new open that cancelled this one has already put up its own text.
        if (m_session.isOpening())
            return;
        m_cancel->setEnabled(false);
        // The bar is shared: only a message still equal to the one put up here is cleared.
        if (m_statusBar->currentMessage() == m_shown)
            m_statusBar->clearMessage();
        if (result == ReaderSession::OpenResult::Cancelled)
            m_statusBar->showMessage(QStringLiteral("已停止打开"), kCancelledMs);
        m_shown.clear();
    });
}

QString OpenStatus::openingText(const QString &path, int percent)
{
    const QString name = QFileInfo(path).fileName();
    if (percent < 0)
        return QStringLiteral("正在打开 %1 …").arg(name);
    return QStringLiteral("正在打开 %1 … %2%").arg(name).arg(percent);
}

void OpenStatus::show(const QString &text)
{
    m_shown = text;
    m_statusBar->showMessage(text);
}
