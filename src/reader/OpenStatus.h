#pragma once

#include <QObject>
#include <QString>

class QAction;
class QStatusBar;
class ReaderSession;

// The open of a book as the status bar tells it: its name and how far it has read, and that it was
// stopped; the cancel command (Esc) is on while an open runs.
class OpenStatus final : public QObject
{
    Q_OBJECT
public:
    OpenStatus(ReaderSession &session, QStatusBar *statusBar, QAction *cancel, QObject *parent = nullptr);

    // The status bar's text while path opens, at percent of it read (negative when not known yet).
    static QString openingText(const QString &path, int percent);

private:
    void show(const QString &text);

    ReaderSession &m_session;
    QStatusBar *m_statusBar;
    QAction *m_cancel;
    QString m_shown; // the text this put on the status bar, so another's is not cleared
    int m_percent = -1;
};
