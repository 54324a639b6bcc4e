#pragma once

#include "navigation/ChapterDetector.h"
#include "navigation/TextSearch.h"

#include <QObject>
#include <QRect>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class ChapterListModel;
class DecodedText;
class FindBar;
class HitList;
class QAction;
class QImage;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;
class QThreadPool;
class QTimer;
class QTreeView;
class QWidget;
class PageView;
class PageLook;
class PageTurner;
class ReaderSession;

// The ways through a long book: the chapter list beside the page list, the find bar under the page
// view, go-to and the reading keys. Chapter detection and search run on worker threads over a
// snapshot of the book's text; their results come back to the user-interface thread and are
// dropped when another open or query has come since. Nothing waits for a worker: one still running
// when the window goes is told to stop, holds its own share of what it reads and hands its result
// to no one.
class NavigationController final : public QObject
{
    Q_OBJECT
public:
    // How long a chapter detection may run before it stops with a note in the chapter pane.
    static constexpr std::chrono::milliseconds kDetectionTimeLimit = std::chrono::seconds(10);

    // turner moves the view and the page list; parent receives the dialogs and messages.
    NavigationController(ReaderSession &session, const PageLook &look, PageTurner &turner, PageView *view,
                         QWidget *pageList, QWidget *parent);
    ~NavigationController() override;

    // The page list and the chapter list as two tabs.
    QWidget *wrapPageList(QWidget *pageList);
    // The page view with the find bar under it.
    QWidget *wrapPageView(PageView *pageView);
    // The "查找" menu, put before the menu action before.
    QMenu *addMenu(QMenuBar *bar, QAction *before);

    // A book was opened: drop what belonged to the previous one and find this one's chapters.
    void bookOpened();
    // The pages changed size: the chapters keep their lines and take their new pages.
    void pagesResized();
    // The rules edited in the options dialog: written to the rules file when they changed, and
    // the open book's chapters found again.
    void applyRules(const QString &text);
    // Draws the current hit's mark over a page surface (never over an exported picture).
    void drawMark(QImage &image, int page) const;
    // Space, Home, End and the arrows while the page view or a list has the focus; true when used.
    bool readingKey(QObject *watched, QKeyEvent *event);

    // The current hit's boxes on page, in page coordinates.
    QList<QRect> hitRects(int page) const;
    // Hits of the last search while the find bar holds them (0 once it closes).
    qint64 hitCount() const;
    // The hit being shown, when currentHit() is not -1.
    TextHit shownHit() const
    {
        return m_shown;
    }
    qint64 currentHit() const
    {
        return m_current;
    }
    // Hit places held in memory.
    qsizetype heldHitPlaces() const;
    bool detecting() const
    {
        return m_detecting;
    }
    bool searching() const
    {
        return m_searching;
    }

    FindBar *findBar() const
    {
        return m_findBar;
    }
    QTreeView *chapterList() const
    {
        return m_chapterList;
    }
    ChapterListModel *chapterModel() const
    {
        return m_chapters;
    }
    QTabWidget *pageTabs() const
    {
        return m_tabs;
    }

    // Seams: the limit of a chapter detection, and a function each worker runs before its work
    // (a test holds a worker there).
    void setDetectionTimeLimit(std::chrono::milliseconds limit)
    {
        m_detectionTimeLimit = limit;
    }
    void setWorkerGate(std::function<void()> gate)
    {
        m_workerGate = std::move(gate);
    }
    // The pool the workers run on.
    static QThreadPool *workers();

public slots:
    void find();
    void findNext();
    void findPrevious();
    void goToPage();
    void showChapters();

private:
    struct Inbox;

    QString rulesPath() const;
    static void post(const std::shared_ptr<Inbox> &inbox, std::function<void(NavigationController &)> work);
    void runWorker(std::function<void()> work);
    void startDetection();
    void chaptersFound(int generation, const ChapterDetection &found, const QStringList &invalid);
    void followPage(int page);
    void chapterChosen(int row);
    void startSearch();
    void hitsFound(int generation, std::shared_ptr<HitList> hits);
    void move(int step);
    void showHit(qint64 index);
    void updateCount();
    void closeFind();
    void cancelWork();
    std::vector<SearchPattern> patterns(const QString &query) const;
    int shownScript() const;

    ReaderSession &m_session;
    const PageLook &m_look;
    PageTurner &m_turner;
    PageView *m_view;
    QWidget *m_pageList;
    QWidget *m_parent;
    std::shared_ptr<Inbox> m_inbox;
    std::function<void()> m_workerGate;
    std::shared_ptr<const DecodedText> m_text; // the open book's text, shared with the workers

    QTabWidget *m_tabs = nullptr;
    QWidget *m_chapterPane = nullptr;
    QTreeView *m_chapterList = nullptr;
    QLabel *m_chapterHint = nullptr;
    ChapterListModel *m_chapters = nullptr;
    std::shared_ptr<std::atomic<bool>> m_detectCancel;
    int m_detectGeneration = 0;
    bool m_detecting = false;
    std::chrono::milliseconds m_detectionTimeLimit = kDetectionTimeLimit;
    int m_followTag = 0; // while negative, selecting a chapter row does not move the view
    bool m_rulesErrorShown = false;

    FindBar *m_findBar = nullptr;
    QTimer *m_searchDelay = nullptr;
    std::shared_ptr<std::atomic<bool>> m_searchCancel;
    int m_searchGeneration = 0;
    bool m_searching = false;
    int m_searchScript = 0;          // the script the pages showed when the hits were found
    int m_pendingMove = 0;           // a next (1) or previous (-1) asked for while the search ran
    std::shared_ptr<HitList> m_hits; // none while no search has finished, and once the bar closes
    qint64 m_current = -1;
    TextHit m_shown;
};
