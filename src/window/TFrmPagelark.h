#pragma once

#include "reader/PageLook.h"
#include "records/BookRecords.h"
#include "window/ReaderWindowUi.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class AutoScroller;
class BookmarkController;
class BookmarkList;
class EncodingMenu;
class FileListController;
class Histories;
class LineWidthFitter;
class NavigationController;
class PageKeys;
class PageRenderer;
class PageTurner;
class QAction;
class QLocale;
class QSlider;
class ReaderSession;
class ScriptCommand;
class SettingsStore;
class SpeechEngine;
class SpeechReader;
class WindowPalette;
class WindowRoom;
struct Options;

// The reader window: builds the layout and the parts that do the work, and wires them together.
// The open book lives in the session; the settings in the store; each command in its part.
class TFrmPagelark final : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmPagelark(QWidget *parent = nullptr);
    ~TFrmPagelark() override;

    // The parts, for the reader's start-up and for tests.
    ReaderSession &session();
    const ReaderSession &session() const;
    SettingsStore &settings();
    const SettingsStore &settings() const;
    PageLook &pageLook();
    PageTurner &pageTurner();
    FileListController &fileList();
    Histories &histories();
    AutoScroller &autoScroller();
    const AutoScroller &autoScroller() const;
    ScriptCommand &scriptCommand();
    NavigationController &navigation();
    SpeechReader &speechReader();
    // The open book's bookmarks, as both bookmark menus and the page list show them.
    const BookmarkList &bookmarks() const;
    // What is kept per book, in AppPath's Data/ folder as it was when the window was made.
    const BookRecords &records() const
    {
        return m_records;
    }

    // Files and folders from the command line or a second start, handled like a drop on the file list.
    void openPaths(const QStringList &paths);
    // Shows the window as it was left (maximised at the first start).
    void showAtStart();
    // Books given at start take the place of the last book read.
    void skipReopenAtStart();
    // Files and folders from the command line, opened as openPaths does once the window is on the
    // screen: a large book's open must not keep the window from showing.
    void openPathsOnceShown(const QStringList &paths);

    // Fits the open book's pages and the page sheet to the current text metrics and spacing,
    // keeping the page being read at the same proportional spot; with no book, only the sheet.
    void relayout();
    // The font size steps up or down as the slider moves it; 0 goes back to the default size.
    void zoom(int steps);
    // True while the save-as-pictures dialog is open, its run included: auto-scroll waits.
    bool isSavingPictures() const
    {
        return m_savingPictures;
    }

    // Moves a tool-bar slider as the window shows a value it holds: the label follows, no work runs.
    void setSliderQuietly(QSlider *slider, int position);

    // Every command of the window: the items of its menus in their order, then the commands in no
    // menu (the page buttons, Esc while a book opens). What 帮助 > 快捷键 lists.
    QList<QAction *> commands() const;

    // The position text of the status bar for page n (1-based) of N rows.
    static QString positionText(int n, int rows, qint64 chars, const QLocale &locale);

signals:
    // The window starts to close (or to wait for an open before closing): it takes no more books.
    // Emitted once, before what the reader keeps is saved.
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createParts();
    void createBookmarks();
    void createSpeech();
    void connectCommands();
    void connectSliders();
    void connectSession();
    void connectRenderer();
    void applySettings(const Options &before);
    void showSliders();
    void reportOpenFailure(const QString &path, int result);
    void openHomePage();
    // With 跟随系统深色模式 on, night paper is on while the desktop's colour scheme is dark.
    void followDesktopScheme();
    void chooseFont();
    void reloadPicture();
    void chooseLineSpacing();
    void savePictures();
    void closeOnce();
    // Runs call in a turn of its own once the window is on the screen and painted (at once if it is).
    void onceShown(std::function<void()> call);
    void runShownCalls();
    bool pageKey(QObject *watched, QKeyEvent *event);

    ReaderWindowUi m_ui;
    SettingsStore *m_settings = nullptr;
    const BookRecords m_records;
    PageRenderer *m_renderer = nullptr;
    std::unique_ptr<PageKeys> m_pageKeys;
    ReaderSession *m_session = nullptr;
    PageTurner *m_turner = nullptr;
    Histories *m_histories = nullptr;
    BookmarkList *m_bookmarkList = nullptr;
    BookmarkController *m_bookmarks = nullptr;
    AutoScroller *m_autoScroller = nullptr;
    FileListController *m_fileList = nullptr;
    ScriptCommand *m_script = nullptr;
    NavigationController *m_navigation = nullptr;
    WindowRoom *m_room = nullptr;
    LineWidthFitter *m_widthFitter = nullptr;
    WindowPalette *m_palette = nullptr;
    EncodingMenu *m_encodingMenu = nullptr;
    SpeechEngine *m_speechEngine = nullptr;
    SpeechReader *m_speechReader = nullptr;
    bool m_savingPictures = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_reopenAsked = false;
    bool m_startReported = false;
    QList<std::function<void()>> m_shownCalls;
    bool m_quietSliders = false;
};
