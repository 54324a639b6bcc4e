#pragma once

#include "history/HistoryList.h"
#include "text/PageModel.h"
#include "script/PageScript.h"
#include "settings/ComfortOptions.h"
#include "settings/TLineFont.h"
#include "settings/TPagePublicMsg.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>

struct Options;
class BookmarkController;
class NightPaper;
class WindowRoom;
class EncodingMenu;
class FileListController;
class NavigationController;
class PageListModel;
class PageView;
class QAction;
class QLocale;
class QModelIndex;
class QLabel;
class QMenu;
class QSlider;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;

// The reader window: owns the reader state and the controls, and wires their events to the
// subsystems. Handlers keep the names of the command map.
class TFrmPagelark final : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmPagelark(QWidget *parent = nullptr);
    ~TFrmPagelark() override;

    // Reader state shared by the subsystems.
    int CurrentPage = 0; // 1-based; 0 while no page has been current
    QString BookId;      // identity digest of the open book; empty while none is open
    QString LoadedMark;  // bookmark record read when the open book was opened
    qint64 TotalChars = 0;
    HistoryList FileHistory{HistoryList::Kind::Files};
    HistoryList FolderHistory{HistoryList::Kind::Folders};
    bool AutoLocation = true;
    bool AutoOpenNext = true;
    bool SmoothFont = true;
    bool ShowMarkInPage = true;
    int HisFileCount = 10;
    int HisFolderCount = 10;
    bool ClearFileHis = false;
    bool ClearFolderHis = false;
    // Font and metrics per line class, from 1; every display line is of class 1, the text font.
    std::array<TLineFont, 2> LineFonts;
    // Page-wide values and the bitmaps every page shares.
    TPagePublicMsg PageMsg;

    // The auto-scroll interval in milliseconds as set (stored or from the speed slider). An
    // interval of 0 or less never ticks: the timer stays stopped and will not start.
    void setTimerScrollInterval(int milliseconds);
    int timerScrollInterval() const { return m_timerScrollInterval; }
    // Starts TimerScroll unless its interval is 0 or less; true when it runs.
    bool startTimerScroll();

    // Full path of the open book: the caption of the path pane.
    QString openBookPath() const;

    // Files and folders from the command line or a second start, handled like a drop on the file list.
    void openPaths(const QStringList &paths);

public slots:
    void BtnOpenClick();
    void BtnOpenFolderClick();
    void BtnSaveAsClick();
    void M_CloseClick();
    void M_SetMarkClick();
    void M_DelAllMarkClick();
    void BtnFontClick();
    void BtnLineSpaceClick();
    void M_OptionsClick();
    void BtnAutoScrollClick();
    void M_FTJTClick();
    void M_JTFTClick();
    void M_HomePageClick();
    void BtnFirstClick();
    void BtnUpClick();
    void BtnDownClick();
    void RzToolButton3Click();
    void TrackBarFontSizeChange();
    void TrackBarHJJChange();
    void TrackBarSpeedChange();
    void TimerScrollTimer();
    void PM_OpenTxtClick();
    void PM_OpenShellClick();
    void PM_OpenShellExClick();
    void PM_CloseTxtClick();
    void PM_PropClick();
    void ScrollBoxPagesEnter();
    void ScrollBoxPagesExit();

public:
    // ---- Histories ----
    void LoadFileHistory();
    void LoadFolderHistory();
    void SaveFileHistory();
    void SaveFolderHistory();
    void AddFileHistory(const QString &path);
    void AddFolderHistory(const QString &path);
    void TrimFileHistory();
    void TrimFolderHistory();
    void BuildFileHistoryMenu();
    void BuildFolderHistoryMenu();
    // Actions of the history entries; tag is the entry's index, -1 for the placeholder.
    void HisFileClick(int tag);
    void HisFolderClick(int tag);

    // ---- File list (the logic lives in FileListController) ----
    void OpenFolder(const QString &folder);
    void AddFiles(const QStringList &paths);
    void RzListViewFilesMouseDown(const QPoint &pos, Qt::MouseButton button);
    FileListController &fileList() { return *m_fileList; }

private:
    FileListController *m_fileList = nullptr;

public:
    // ---- Reading a book ----
    // Makes the book at path the open book; true when it is open afterwards (new or already open).
    bool OpenBook(const QString &path, bool NoLocate);
    // The pages of the open book.
    PageModel &pages() { return m_pages; }
    const PageModel &pages() const { return m_pages; }
    // Brings page index into view, 20 pixels in from the view's edges.
    void GoToPage(int index);
    // The position text of the status bar for page n (1-based) of N rows.
    static QString positionText(int n, int rows, qint64 chars, const QLocale &locale);
    PageListModel *pageListModel() const { return m_pageListModel; }
    // True while an open is in progress (a nested open is refused).
    bool isOpening() const { return m_opening; }
    // Opens the open book again from its file (a new encoding), as auto-scroll opens a book.
    bool ReopenBook();
    EncodingMenu &encodingMenu() { return *m_encodingMenu; }
    // Selects a page-list row and scrolls it into view; the selection then moves the page view.
    void selectPageRow(int row);

private:
    void PageSurfacePaint(QImage &image, int page);
    void onPageAcrossMiddle(int page);
    void RzListViewPagesSelectItem(const QModelIndex &current);
    void RzListViewPagesMouseDown(const QPoint &pos);
    void buildPagesAndRows(const QString &path, const QString &digest, bool NoLocate);
    int RestoreMarks(bool NoLocate);
    PageGeometry pageGeometry() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool isToolBarSlider(const QObject *object) const;

    PageModel m_pages;
    bool m_opening = false;
    bool m_reopening = false;
    EncodingMenu *m_encodingMenu = nullptr;
    bool m_closeAfterOpen = false;
    qint64 m_bookSize = -1; // bytes of the open book's file, to skip the digest-first path
    int m_showAfterOpen = -1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void buildLayout();
    void buildTopPanel(QWidget *panel);
    QWidget *buildLeftPane();
    void buildStatusBar();
    void buildMenus();
    void buildPopupMenus();
    QAction *addMenuAction(QMenu *menu, const QString &name, const QString &caption, void (TFrmPagelark::*slot)());
    QToolButton *addToolButton(QWidget *parent, const QString &name, const QString &hint);
    void addSeparator(QMenu *menu, const QString &name);

    // Options.ini: read once at start, written at close and by the options dialog.
    void LoadOptions();
    void SaveOptions();
    template<typename Link>
    void linkOptions(Options &options, Link link);
    // Captions of Label1..Label3 from the slider positions.
    void refreshSliderLabels();

    // Stand-ins until the history and drop subsystems arrive.
    void SaveBookMark(const QString &identity);
    void registerDropTargets();

public:
    // Controls, named as in the command map so tests can find them by object name.
    QWidget *RzPanelTop = nullptr;
    QToolButton *BtnOpen = nullptr;
    QToolButton *BtnOpenFolder = nullptr;
    QToolButton *BtnSaveAs = nullptr;
    QToolButton *BtnFont = nullptr;
    QToolButton *BtnLineSpace = nullptr;
    QToolButton *BtnAutoScroll = nullptr;
    QSlider *TrackBarFontSize = nullptr;
    QSlider *TrackBarHJJ = nullptr;
    QSlider *TrackBarSpeed = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QSplitter *RzSplitter1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QTreeWidget *RzListViewFiles = nullptr;
    QWidget *RzPanel2 = nullptr;
    QToolButton *BtnFirst = nullptr;
    QToolButton *BtnUp = nullptr;
    QToolButton *BtnDown = nullptr;
    QToolButton *RzToolButton3 = nullptr;
    QToolButton *BtnGoTo = nullptr;
    QToolButton *BtnMark = nullptr;
    QTreeView *RzListViewPages = nullptr;
    PageListModel *m_pageListModel = nullptr;
    PageView *ScrollBoxPages = nullptr;
    QLabel *RzStatusPane1 = nullptr;
    QLabel *RzStatusPane3 = nullptr;
    QLabel *RzStatusPane2 = nullptr;
    QLabel *RzStatusPane4 = nullptr;
    QTimer *TimerScroll = nullptr;

    QMenu *M_File = nullptr;
    QMenu *M_HisFile = nullptr;
    QMenu *M_HisFolder = nullptr;
    QMenu *M_Mark = nullptr;
    QMenu *M_GoToMark = nullptr;
    QMenu *M_Option = nullptr;
    QMenu *M_Aplay = nullptr;
    QMenu *H3 = nullptr;
    QAction *M_AutoScroll = nullptr;
    QAction *M_SetMark = nullptr;
    QMenu *PopupMenuPages = nullptr;
    QMenu *PopupMenuFiles = nullptr;
    QMenu *PopupMenuMark = nullptr;

    // Guards of the controls whose change events would act while code changes them.
    int TrackBarFontSizeTag = 0;
    int TrackBarHJJTag = 0;
    int TrackBarSpeedTag = 0;
    int RzListViewPagesTag = 0;
    int ScrollBoxPagesTag = 0;

    // ---- Script conversion, saving pages as pictures, options ----
public:
    // Converts page's lines to its script mark, once per mark; called before a surface paints.
    void ConvertPageScript(int page);
    PageScript &pageScript() { return m_pageScript; }
    // True while the save-as-pictures dialog is open, its run included: auto-scroll waits.
    bool isSavingPictures() const { return m_savingPictures; }

private:
    PageScript m_pageScript;
    bool m_savingPictures = false;

private:
    bool m_closed = false;
    int m_timerScrollInterval = 0;

    // ---- Bookmarks: the commands, the two menus, the restore and the store of the open book ----
public:
    BookmarkController &bookmarks();
    // The action of the bookmark entries of PopupMenuMark and M_GoToMark.
    void GoToMarkClick(QAction *entry);
    void SyncGoToMarkMenu();

private:
    std::unique_ptr<BookmarkController> m_bookmarks;

    // ---- Auto-scroll, re-layout and the font and spacing controls ----
public:
    // Fits the open book's pages and the page sheet to the current text metrics and spacing,
    // keeping the page being read at the same proportional spot; with no book, only the sheet.
    void Relayout();
    // The line-spacing dialog; a confirmed number goes through the spacing slider.
    void ShowLineSpace();

    // ---- Chapters, search, go-to and the reading keys ----
public:
    NavigationController &navigation() { return *m_navigation; }

private:
    std::unique_ptr<NavigationController> m_navigation;
    // ---- Room for the page, night paper, reopening the last book at start --------------------
public:
    ComfortOptions Comfort; // settings beyond the classic ones, as read at start
    WindowRoom &room()
    {
        return *m_room;
    }
    NightPaper &nightPaper()
    {
        return *m_nightPaper;
    }
    // Shows the window as it was left (maximised at the first start).
    void showAtStart();
    // Books given at start take the place of the last book read.
    void skipReopenAtStart()
    {
        m_reopenAsked = true;
    }

private:
    WindowRoom *m_room = nullptr;
    NightPaper *m_nightPaper = nullptr;
    bool m_reopenAsked = false;
};
