#pragma once

#include "navigation/JumpHistory.h"
#include "navigation/TextSearch.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <chrono>
#include <functional>

class ChapterIndex;
class ChapterListModel;
class FindBar;
class PageRenderer;
class PageTurner;
class PageView;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QThreadPool;
class QTreeView;
class QWidget;
class ReaderSession;
class SearchSession;

// The window's side of the ways through a long book: the chapter list beside the page list shows
// the chapter index, the find bar under the page view drives the search session, and go-to asks
// for a page. The panes are built with the window; this wires them to the work and moves the view.
class NavigationController final : public QObject
{
    Q_OBJECT
public:
    // The panes the window built for chapters and search.
    struct Panes
    {
        QTabWidget *tabs = nullptr;
        QWidget *chapterPane = nullptr;
        QTreeView *chapterList = nullptr;
        QLabel *chapterHint = nullptr;
        FindBar *findBar = nullptr;
        // The status pane of the chapter being read.
        QLabel *chapterStatus = nullptr;
        // The page's menu with the reader's verdicts on a line, and the chapter list's menu.
        QMenu *pageMenu = nullptr;
        QAction *markHeading = nullptr;
        QAction *notHeading = nullptr;
        QMenu *chapterMenu = nullptr;
        // The list of every hit of the search.
        QTreeView *searchList = nullptr;
    };

    // turner moves the view and the page list; parent receives the dialogs and messages.
    NavigationController(ReaderSession &session, const PageRenderer &renderer, PageTurner &turner, PageView *view,
                         const Panes &panes, QWidget *parent);
    ~NavigationController() override;

    ChapterIndex &chapters() const
    {
        return *m_chapters;
    }
    SearchSession &search() const
    {
        return *m_search;
    }

    // The rules edited in the options dialog: written to the rules file when they changed, and
    // the open book's chapters found again.
    void applyRules(const QString &text);

    // The current hit's boxes on page, in page coordinates.
    QList<QRect> hitRects(int page) const;
    // Hits of the last search while the find bar holds them (0 once it closes).
    qint64 hitCount() const;
    // The hit being shown, when currentHit() is not -1.
    TextHit shownHit() const;
    qint64 currentHit() const;
    // Hit places held in memory.
    qsizetype heldHitPlaces() const;
    bool detecting() const;
    bool searching() const;

    FindBar *findBar() const
    {
        return m_panes.findBar;
    }
    QTreeView *chapterList() const
    {
        return m_panes.chapterList;
    }
    ChapterListModel *chapterModel() const;
    QTreeView *searchList() const
    {
        return m_panes.searchList;
    }
    QTabWidget *pageTabs() const
    {
        return m_panes.tabs;
    }

    // Seams: the limit of a chapter detection, and a function each worker runs before its work
    // (a test holds a worker there).
    void setDetectionTimeLimit(std::chrono::milliseconds limit);
    void setWorkerGate(std::function<void()> gate);
    // The pool the workers run on.
    static QThreadPool *workers();

    // The source line under a point of the page view's viewport, or -1; the page's menu is made
    // ready for it (what the reader can say of that line).
    int preparePageMenu(const QPoint &point);
    // The place of the text at the top of the view: the first display line reaching below it.
    LinePosition topPlace() const;
    // Jumps there (a kept place), its display line at the top of the view.
    void showAtTop(const LinePosition &place);
    // The title of the chapter being read on page (0-based); empty before the first heading.
    QString chapterTitle(int page) const;
    const JumpHistory &jumps() const
    {
        return m_jumps;
    }

public slots:
    void find();
    void findNext();
    void findPrevious();
    void goToPage();
    void showChapters();
    void nextChapter();
    void previousChapter();
    void back();
    void forward();
    // The reader's verdicts on the line the page's menu was opened on.
    void markHeading();
    void markNotHeading();
    // The chapter list's menu.
    void detectChaptersAgain();
    void clearChapterVerdicts();

private:
    void bookShown();
    void followPage(int page);
    void chapterChosen(int row);
    void jumpToChapter(int row);
    void leavePlace();
    void showChapterPlace();
    void reportVerdictFailure(const QString &message);
    void move(int step);
    void showHit();
    void closeFind();

    ReaderSession &m_session;
    const PageRenderer &m_renderer;
    PageTurner &m_turner;
    PageView *m_view;
    Panes m_panes;
    QWidget *m_parent;
    ChapterIndex *m_chapters = nullptr;
    SearchSession *m_search = nullptr;
    JumpHistory m_jumps;
    int m_menuLine = -1; // the source line the page's menu was opened on
};
