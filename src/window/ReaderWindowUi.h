#pragma once

#include <QList>

class FindBar;
class PageListModel;
class PageListView;
class PageView;
class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenu;
class QSlider;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;

// The reader window's widgets, menus and commands, made as a form generator would make them. Each
// widget carries its name of the command map as its objectName: a test or a style sheet finds it by
// that name. Each command is one QAction, shared by its menu item and its button.
struct ReaderWindowUi
{
    // Builds everything on window; nothing is connected to the work yet.
    void setupUi(QMainWindow *window);

    // Commands of the menus and buttons.
    QAction *openFilesAction = nullptr;       // M_Open, BtnOpen
    QAction *openFolderAction = nullptr;      // M_OpenFolder, BtnOpenFolder
    QAction *saveAsAction = nullptr;          // M_SaveAs, BtnSaveAs
    QAction *quitAction = nullptr;            // M_Close
    QAction *setMarkAction = nullptr;         // M_SetMark, BtnMark
    QAction *deleteAllMarksAction = nullptr;  // M_DelAllMark
    QAction *fontAction = nullptr;            // M_Font, BtnFont
    QAction *lineSpacingAction = nullptr;     // M_LineSpace, BtnLineSpace
    QAction *optionsAction = nullptr;         // M_Options
    QAction *autoScrollAction = nullptr;      // M_AutoScroll, BtnAutoScroll
    QAction *speakAction = nullptr;           // M_Speak (F5): read aloud, pause, resume
    QAction *stopSpeakingAction = nullptr;    // M_StopSpeaking (Shift+F5)
    QAction *toSimplifiedAction = nullptr;    // M_FTJT
    QAction *toTraditionalAction = nullptr;   // M_JTFT
    QAction *homePageAction = nullptr;        // M_HomePage
    QAction *shortcutsAction = nullptr;       // M_Shortcuts
    QAction *aboutAction = nullptr;           // M_About
    QAction *firstPageAction = nullptr;       // BtnFirst
    QAction *previousPageAction = nullptr;    // BtnUp
    QAction *nextPageAction = nullptr;        // BtnDown
    QAction *lastPageAction = nullptr;        // RzToolButton3
    QAction *sidePanelAction = nullptr;       // M_SidePanel (F9)
    QAction *fullScreenAction = nullptr;      // M_FullScreen (F11)
    QAction *nightPaperAction = nullptr;      // M_NightPaper (Ctrl+N)
    QAction *zoomInAction = nullptr;          // M_ZoomIn (Ctrl+=, Ctrl++)
    QAction *zoomOutAction = nullptr;         // M_ZoomOut (Ctrl+-)
    QAction *zoomResetAction = nullptr;       // M_ZoomReset (Ctrl+0)
    QAction *findTextAction = nullptr;        // M_FindText (Ctrl+F)
    QAction *findNextAction = nullptr;        // M_FindNext (F3)
    QAction *findPreviousAction = nullptr;    // M_FindPrevious (Shift+F3)
    QAction *goToPageAction = nullptr;        // M_GoToPage (Ctrl+G)
    QAction *chaptersAction = nullptr;        // M_Chapters (Ctrl+T)
    QAction *nextChapterAction = nullptr;     // M_NextChapter (Ctrl+Down)
    QAction *previousChapterAction = nullptr; // M_PreviousChapter (Ctrl+Up)
    QAction *backAction = nullptr;            // M_Back (Alt+Left): the place the last jump left
    QAction *forwardAction = nullptr;         // M_Forward (Alt+Right)
    // The page list's menu and the file list's menu.
    QAction *markPageAction = nullptr;        // PM_Mark
    QAction *readFileAction = nullptr;        // PM_OpenTxt
    QAction *openWithDesktopAction = nullptr; // PM_OpenShell
    QAction *openWithChooserAction = nullptr; // PM_OpenShellEx
    QAction *removeFileAction = nullptr;      // PM_CloseTxt
    QAction *filePropertiesAction = nullptr;  // PM_Prop
    QAction *cancelOpenAction = nullptr;      // CancelOpen: Esc while a book opens
    // The page's menu: the reader's verdict on the line clicked. The chapter list's menu.
    QAction *markHeadingAction = nullptr;          // PM_MarkHeading
    QAction *notHeadingAction = nullptr;           // PM_NotHeading
    QAction *detectChaptersAction = nullptr;       // PM_DetectChapters
    QAction *clearChapterVerdictsAction = nullptr; // PM_ClearChapterVerdicts
    QAction *speakHereAction = nullptr;            // PM_SpeakHere
    // 选项 > 编码: one checkable choice per encoding (M_Encoding_<name>), in BookEncodings::all()'s
    // order, each holding its BookEncoding as its data; one of them is checked at a time.
    QList<QAction *> encodingActions;
    QActionGroup *encodingGroup = nullptr;

    QMenu *fileMenu = nullptr;          // M_File
    QMenu *fileHistoryMenu = nullptr;   // M_HisFile
    QMenu *folderHistoryMenu = nullptr; // M_HisFolder
    QMenu *markMenu = nullptr;          // M_Mark
    QMenu *goToMarkMenu = nullptr;      // M_GoToMark
    QMenu *optionsMenu = nullptr;       // M_Option
    QMenu *encodingMenu = nullptr;      // M_Encoding, the options menu's last entry
    QMenu *applyMenu = nullptr;         // M_Aplay
    QMenu *findMenu = nullptr;          // M_Find
    QMenu *helpMenu = nullptr;          // H3
    QMenu *pageListMenu = nullptr;      // PopupMenuPages
    QMenu *fileListMenu = nullptr;      // PopupMenuFiles
    QMenu *markListMenu = nullptr;      // PopupMenuMark
    QMenu *pageViewMenu = nullptr;      // PopupMenuPageView: the pages' own menu
    QMenu *chapterListMenu = nullptr;   // PopupMenuChapters

    QWidget *toolBar = nullptr; // RzPanelTop
    QToolButton *autoScrollButton = nullptr;
    QToolButton *goToMarkButton = nullptr;
    QSlider *fontSizeSlider = nullptr;    // TrackBarFontSize
    QSlider *lineSpacingSlider = nullptr; // TrackBarHJJ
    QSlider *speedSlider = nullptr;       // TrackBarSpeed
    QLabel *fontSizeLabel = nullptr;      // Label1
    QLabel *lineSpacingLabel = nullptr;   // Label2
    QLabel *speedLabel = nullptr;         // Label3

    QSplitter *mainSplitter = nullptr; // RzSplitter1: side panel | pages
    QSplitter *sidePanel = nullptr;    // Splitter1: file list over page list
    QTreeWidget *fileList = nullptr;   // RzListViewFiles
    PageListView *pageList = nullptr;  // RzListViewPages
    PageListModel *pageListModel = nullptr;
    QWidget *pageListHolder = nullptr; // where the page list (and what wraps it) sits
    QWidget *pageViewHolder = nullptr; // where the page view (and what wraps it) sits
    PageView *pageView = nullptr;      // ScrollBoxPages
    // The page list and the chapter list as two tabs; the find bar under the page view.
    QTabWidget *pageTabs = nullptr;   // PageTabs
    QWidget *chapterPane = nullptr;   // ChapterPane
    QTreeView *chapterList = nullptr; // ChapterList
    QLabel *chapterHint = nullptr;    // ChapterHint
    QTreeView *searchList = nullptr;  // SearchResultList: the tab 搜索, every hit of the search
    QWidget *pageViewPane = nullptr;  // PageViewPane
    FindBar *findBar = nullptr;

    QLabel *positionPane = nullptr;     // RzStatusPane1
    QLabel *chapterPlacePane = nullptr; // ChapterPlacePane: the chapter being read, "title n/N"
    QLabel *encodingPane = nullptr;     // RzStatusPane3
    QLabel *hintPane = nullptr;         // RzStatusPane2
    QLabel *pathPane = nullptr;         // RzStatusPane4
};
