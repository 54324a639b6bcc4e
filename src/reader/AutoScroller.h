#pragma once

#include <QObject>

class PageLook;
class PageView;
class QAction;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReaderSession;
class SettingsStore;

// Auto-scroll: the toggle command and the timer's tick. Auto-scroll is on exactly while the timer
// (objectName "TimerScroll") runs; at the end of a book it stops, or goes on in the next file of the
// file list when AutoOpenNext is on.
class AutoScroller final : public QObject
{
    Q_OBJECT
public:
    // command is the checkable command of the menu item and the button.
    AutoScroller(ReaderSession &session, const SettingsStore &settings, const PageLook &look, PageView *view,
                 QTreeWidget *fileList, QAction *command, QObject *parent);

    // The interval in milliseconds as set (stored or from the speed slider). An interval of 0 or
    // less never ticks: the timer stays stopped and will not start.
    void setInterval(int milliseconds);
    int interval() const
    {
        return m_interval;
    }
    bool isRunning() const;

    // Switches auto-scroll on or off (off while no book is open), and sets the command's hint and
    // caption to match.
    void toggle();
    // One tick: one line advance down, or the end of the book.
    void tick();
    // True while a tick must not act: an open or a modal dialog (an export among them) is in progress.
    bool busy() const;
    // Selects and shows the file-list row after the one holding the book at path, and gives the
    // path of its book; empty (nothing selected) when there is none. Reading aloud goes on there too.
    static QString selectRowAfter(QTreeWidget *fileList, const QString &path);

private:
    bool start();
    void continueInNextFile();
    void stop();
    void showState(bool on);

    ReaderSession &m_session;
    const SettingsStore &m_settings;
    const PageLook &m_look;
    PageView *m_view;
    QTreeWidget *m_fileList;
    QAction *m_command;
    QTimer *m_timer;
    int m_interval = 0;
};
