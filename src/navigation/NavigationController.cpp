/*
 * Ties the chapter list, the find bar, the result list and the page view to one reading session.
 * Chapter jumps and steps through the history scroll the view themselves through showAtTop(),
 * while search hits and the go-to box hand a page to the page turner. The history holds text
 * positions instead of page numbers. The heading commands act on the line preparePageMenu() stored
 * last, so it has to run before them. Panes tested for null are optional; the others must be
 * there.
 */
#include "navigation/NavigationController.h"

#include "navigation/ChapterDetector.h"
#include "navigation/ChapterIndex.h"
#include "navigation/ChapterListModel.h"
#include "navigation/ChapterRules.h"
#include "navigation/FindBar.h"
#include "navigation/GoToDialog.h"
#include "navigation/GoToTarget.h"
#include "navigation/JumpHistory.h"
#include "navigation/NavigationWorkers.h"
#include "navigation/RichTextDelegate.h"
#include "navigation/SearchHitOverlay.h"
#include "navigation/SearchResultModel.h"
#include "navigation/SearchSession.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "reader/PageRenderer.h"
#include "reader/PageTurner.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>

NavigationController::NavigationController(ReaderSession &session, const PageRenderer &renderer, PageTurner &turner,
                                           PageView *view, const Panes &panes, QWidget *parent)
    : QObject(parent), m_session(session), m_renderer(renderer), m_turner(turner), m_view(view), m_panes(panes),
      m_parent(parent)
{
    m_chapters = new ChapterIndex(session, this);
    m_search = new SearchSession(session, this);
    // The model goes in first, because the header has no sections to give a resize mode to until
    // the model supplies columns.
    m_panes.chapterList->setModel(m_chapters->model());
    m_panes.chapterList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_panes.chapterList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(&session, &ReaderSession::bookShown, this, &NavigationController::bookShown);

    connect(m_chapters, &ChapterIndex::noteChanged, this, [this](const QString &note) {
        m_panes.chapterHint->setText(note);
        m_panes.chapterHint->setVisible(!note.isEmpty());
    });
    // The session counts pages from 1 and the chapter model from 0, hence the - 1.
    connect(m_chapters, &ChapterIndex::chaptersFound, this, [this] { followPage(m_session.currentPage() - 1); });
    connect(m_panes.chapterList, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { chapterChosen(index.row()); });
    // A click alone would leave the keyboard out; Enter in the list arrives as activated.
    connect(m_panes.chapterList, &QTreeView::activated, this,
            [this](const QModelIndex &index) { chapterChosen(index.row()); });
    connect(view, &PageView::pageAcrossMiddleChanged, this, &NavigationController::followPage);

    // Where the reading stands in its chapter, and the places jumps left.
    connect(&turner, &PageTurner::jumping, this, &NavigationController::leavePlace);
    // The status text is made from the current page, the page count and the chapters, so it is
    // written again when one of these may have changed.
    connect(&session, &ReaderSession::currentPageChanged, this, &NavigationController::showChapterPlace);
    connect(&session, &ReaderSession::pagesResized, this, &NavigationController::showChapterPlace);
    connect(&session, &ReaderSession::pagesRewrapped, this, &NavigationController::showChapterPlace);
    connect(m_chapters, &ChapterIndex::chaptersFound, this, &NavigationController::showChapterPlace);
    if (m_panes.pageMenu) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
            if (m_view->pageAt(point) >= 0) {
                // Runs before the menu shows, so that its entries are enabled for the line under
                // the pointer.
                preparePageMenu(point);
                m_panes.pageMenu->popup(m_view->viewport()->mapToGlobal(point));
            }
        });
    }
    if (m_panes.chapterMenu) {
        m_panes.chapterList->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_panes.chapterList, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
            m_panes.chapterMenu->popup(m_panes.chapterList->viewport()->mapToGlobal(point));
        });
    }

    FindBar *bar = m_panes.findBar;
    connect(bar, &FindBar::textChanged, m_search, &SearchSession::setQuery);
    connect(bar, &FindBar::nextAsked, this, &NavigationController::findNext);
    connect(bar, &FindBar::previousAsked, this, &NavigationController::findPrevious);
    connect(bar, &FindBar::closed, this, &NavigationController::closeFind);
    connect(m_search, &SearchSession::countChanged, this,
            [this] { m_panes.findBar->setCountText(m_search->countText()); });
    connect(m_search, &SearchSession::markChanged, view, &PageView::redrawAll);
    connect(m_search, &SearchSession::hitChosen, this, &NavigationController::showHit);
    if (QTreeView *results = m_panes.searchList) {
        results->setModel(m_search->results());
        // The view does not take ownership of a delegate set for a column, so the delegate gets
        // the view as its parent.
        results->setItemDelegateForColumn(1, new RichTextDelegate(results));
        results->header()->setStretchLastSection(true);
        results->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        connect(results, &QTreeView::clicked, m_search,
                [this](const QModelIndex &index) { m_search->showResult(index.row()); });
        connect(results, &QTreeView::activated, m_search,
                [this](const QModelIndex &index) { m_search->showResult(index.row()); });
    }
}

NavigationController::~NavigationController() = default;

QThreadPool *NavigationController::workers()
{
    return NavigationWorkers::pool();
}

void NavigationController::setDetectionTimeLimit(std::chrono::milliseconds limit)
{
    m_chapters->setDetectionTimeLimit(limit);
}

void NavigationController::setWorkerGate(std::function<void()> gate)
{
    // gate is moved from only at its last use; in the other order the chapters would be handed an
    // emptied function.
    m_chapters->setWorkerGate(gate);
    m_search->setWorkerGate(std::move(gate));
}

void NavigationController::bookShown()
{
    // The chapter index follows the session itself; the search counts again only while the bar asks.
    m_search->bookShown(m_panes.findBar->isVisible() && !m_panes.findBar->text().isEmpty());
    // The places of the previous book mean nothing in this one.
    m_jumps.clear();
    showChapterPlace();
}

// ---- Chapters ------------------------------------------------------------------------------

ChapterListModel *NavigationController::chapterModel() const
{
    return m_chapters->model();
}

bool NavigationController::detecting() const
{
    return m_chapters->detecting();
}

void NavigationController::followPage(int page)
{
    QTreeView *list = m_panes.chapterList;
    ChapterListModel *model = m_chapters->model();
    const int row = model->rowForPage(page);
    // Leaving early while the chapter stays the same keeps the list where the reader scrolled it.
    // With nothing current the row is -1.
    if (list->currentIndex().row() == row)
        return;
    if (row < 0) {
        // Before the first heading no chapter is being read.
        list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = model->index(row, 0);
    // Selecting from code emits neither clicked nor activated, so following the page does not set
    // off a jump to the chapter.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
}

void NavigationController::chapterChosen(int row)
{
    jumpToChapter(row);
}

void NavigationController::jumpToChapter(int row)
{
    const ChapterListModel *model = m_chapters->model();
    // nextChapter() and previousChapter() pass on the model's answer unchecked, so a row outside
    // the list ends here, before the history is touched.
    if (row < 0 || row >= model->rowCount())
        return;
    // Has to come before the scroll, as it records what is at the top of the view now.
    leavePlace();
    showAtTop(LinePosition{0, model->chapter(row).sourceLine});
}

void NavigationController::nextChapter()
{
    // Measured from the line at the top of the view and not from the page, so two headings on one
    // page can be told apart.
    jumpToChapter(m_chapters->model()->rowAfter(topPlace().SourceLine));
}

void NavigationController::previousChapter()
{
    const LinePosition top = topPlace();
    // The offset goes along because the view may stand partway through a long source line.
    jumpToChapter(m_chapters->model()->rowBefore(top.SourceLine, top.Offset));
}

QString NavigationController::chapterTitle(int page) const
{
    const ChapterListModel *model = m_chapters->model();
    const int row = model->rowForPage(page);
    // A page before the first heading has no row and gets an empty title.
    return row < 0 ? QString() : model->chapter(row).title;
}

void NavigationController::showChapterPlace()
{
    if (m_panes.chapterStatus)
        m_panes.chapterStatus->setText(
            m_chapters->model()->placeText(m_session.currentPage() - 1, m_session.pages().pageCount()));
}

// ---- Places: where the view stands, and back and forward through the jumps ------------------

LinePosition NavigationController::topPlace() const
{
    const PageModel &pages = m_session.pages();
    const int count = pages.pageCount();
    const int pitch = m_view->pageSize().height() + PageView::kGap;
    // Without pages, or while they have no height, there is no place to measure and the default
    // position is given.
    if (count == 0 || pitch <= PageView::kGap)
        return {};
    // The first page begins one gap down. With pages 1000 high, a gap of 10 and the view at 2530,
    // (2530 - 10) / 1010 gives page 2, which begins at 2030, so y below is 500.
    int page = std::clamp(std::max(0, m_view->verticalPosition() - PageView::kGap) / pitch, 0, count - 1);
    // The view's top in the page's coordinates; in the gap under a page, the next page's first line.
    int y = -m_view->surfaceRect(page).top();
    if (y >= m_view->pageSize().height() && page + 1 < count) {
        ++page;
        y = -1;
    }
    const int line = m_renderer.layout().lineAt(page, y);
    // Where no line lies at y, the start of the page stands for the place.
    return line < 0 ? pages.pageStart(page) : pages.linePos(page, line);
}

// Adds nothing to the history: back() and forward() come through here too, and a call to leave()
// would forget the places ahead.
void NavigationController::showAtTop(const LinePosition &place)
{
    const PageModel &pages = m_session.pages();
    const int page = pages.pageAt(place);
    if (page < 0)
        return;
    // If the page's lines do not include the place, its first line is used.
    const int line = std::max(0, pages.lineAt(page, place));
    m_view->ensurePageSurfaces(page);
    const int pageTop = m_view->surfaceRect(page).top() + m_view->verticalPosition();
    m_view->setVerticalPosition(pageTop + m_renderer.layout().lineRect(page, line).top());
}

void NavigationController::leavePlace()
{
    // With no pages topPlace() gives only a default position, which is not worth going back to.
    if (m_session.pages().pageCount() > 0)
        m_jumps.leave(topPlace());
}

void NavigationController::back()
{
    // topPlace() is read before the view moves, so the place being left is the one kept for
    // forward().
    if (const std::optional<LinePosition> to = m_jumps.back(topPlace()))
        showAtTop(*to);
}

void NavigationController::forward()
{
    if (const std::optional<LinePosition> to = m_jumps.forward(topPlace()))
        showAtTop(*to);
}

// ---- The reader's own verdicts on headings ---------------------------------------------------

int NavigationController::preparePageMenu(const QPoint &point)
{
    // Cleared first, so a menu opened away from any line cannot leave the heading commands acting
    // on an earlier one.
    m_menuLine = -1;
    const PageModel &pages = m_session.pages();
    const int page = m_view->pageAt(point);
    if (page >= 0) {
        const int line = m_renderer.layout().lineAt(page, point.y() - m_view->surfaceRect(page).top());
        if (line >= 0)
            m_menuLine = pages.linePos(page, line).SourceLine;
    }
    const bool heading = m_menuLine >= 0 && m_chapters->isHeading(m_menuLine);
    // A blank line has nothing to be titled by.
    const bool text = m_menuLine >= 0 && !ChapterDetector::lineTitle(pages.text().line(m_menuLine)).isEmpty();
    // The two entries are never enabled together: one needs a line that is not a heading, the
    // other a line that is.
    if (m_panes.markHeading)
        m_panes.markHeading->setEnabled(text && !heading);
    if (m_panes.notHeading)
        m_panes.notHeading->setEnabled(heading);
    return m_menuLine;
}

void NavigationController::markHeading()
{
    if (m_menuLine >= 0)
        reportVerdictFailure(m_chapters->setVerdict(m_menuLine, true));
}

void NavigationController::markNotHeading()
{
    if (m_menuLine >= 0)
        reportVerdictFailure(m_chapters->setVerdict(m_menuLine, false));
}

void NavigationController::detectChaptersAgain()
{
    m_chapters->detectAgain();
}

void NavigationController::clearChapterVerdicts()
{
    reportVerdictFailure(m_chapters->clearVerdicts());
}

// Callers pass on whatever the chapter index answers; an empty message means there is nothing to
// report.
void NavigationController::reportVerdictFailure(const QString &message)
{
    if (!message.isEmpty())
        MessageBoxes::error(m_parent, message);
}

void NavigationController::showChapters()
{
    m_panes.tabs->setCurrentWidget(m_panes.chapterPane);
    m_panes.chapterList->setFocus(Qt::ShortcutFocusReason);
}

void NavigationController::applyRules(const QString &text)
{
    const QString path = AppPaths::chapterRulesFile();
    // The file is written only when the text differs from what it holds; the detection at the end
    // runs either way.
    if (text != ChapterRules::load(path).text) {
        QString error;
        if (!ChapterRules::save(path, text, &error)) {
            MessageBoxes::error(m_parent,
                                QStringLiteral("无法保存章节规则\r\n") + path + QStringLiteral("\r\n") + error);
            // After a failed save no new detection is started from here.
            return;
        }
    }
    // Rules that cannot be used are only reported. The text is already stored by then, and the
    // detection still runs.
    const QStringList invalid = ChapterDetector(ChapterRules::parse(text)).invalidRules();
    if (!invalid.isEmpty())
        MessageBoxes::notice(m_parent,
                             QStringLiteral("以下章节规则无法使用：\r\n") + invalid.join(QStringLiteral("\r\n")));
    m_chapters->detectAgain();
}

// ---- Search ----------------------------------------------------------------------------------

void NavigationController::find()
{
    m_panes.findBar->open();
    // The hits were let go when the bar closed: count them again.
    m_search->open();
}

void NavigationController::findNext()
{
    move(1);
}

void NavigationController::findPrevious()
{
    move(-1);
}

void NavigationController::move(int step)
{
    // With nothing to search for, asking for the next or previous hit opens the bar instead.
    if (m_panes.findBar->text().isEmpty()) {
        find();
        return;
    }
    // A hidden bar that still has text is brought back, so the reader sees what is being stepped
    // through.
    m_panes.findBar->show();
    m_search->move(step);
}

void NavigationController::showHit()
{
    const PageModel &pages = m_session.pages();
    const TextHit hit = m_search->shownHit();
    const LinePosition place{hit.offset, hit.sourceLine};
    const int page = pages.pageAt(place);
    // The turn comes first, as the scrolling below starts from where the page then stands.
    m_turner.goToPage(page);
    // A page taller than the view: bring the hit's line into the upper third, keeping the middle of
    // the view on its page so that page stays the one being read.
    PageView *view = m_view;
    const int height = view->viewport()->height();
    const int pageHeight = pages.height(page);
    // A page that fits in the view with its gaps needs no further scrolling.
    if (pageHeight + 2 * PageView::kGap > height) {
        const int top = view->surfaceRect(page).top() + view->verticalPosition();
        const int lineY = m_renderer.layout().lineRect(page, pages.lineAt(page, place)).top();
        const int wanted = top + lineY - height / 3;
        // The clamp keeps the view's middle on the page. In a view 900 high, with a page 1200 high
        // at 2030 and the hit 1190 down, wanted is 2920 and is cut to 2779; the middle is then
        // 3229, the page's last row.
        view->setVerticalPosition(std::clamp(wanted, top - height / 2 + 1, top + pageHeight - height / 2 - 1));
    }
    // Needed even when the view did not scroll, since the hit to be marked may have changed on the
    // same page.
    view->redrawAll();
}

// The hits, and the search still counting them, go with the bar; it counts them again when it opens.
void NavigationController::closeFind()
{
    m_search->close();
    // Gives the keyboard back to the page, so that keys scroll the text again.
    m_view->setFocus(Qt::OtherFocusReason);
}

qint64 NavigationController::hitCount() const
{
    return m_search->hitCount();
}

TextHit NavigationController::shownHit() const
{
    return m_search->shownHit();
}

qint64 NavigationController::currentHit() const
{
    return m_search->currentHit();
}

qsizetype NavigationController::heldHitPlaces() const
{
    return m_search->heldHitPlaces();
}

bool NavigationController::searching() const
{
    return m_search->searching();
}

QList<QRect> NavigationController::hitRects(int page) const
{
    return SearchHitOverlay::hitRects(*m_search, page, m_renderer.layout());
}

// ---- Go to -----------------------------------------------------------------------------------

void NavigationController::goToPage()
{
    const int count = m_session.pages().pageCount();
    // Checked before the dialog opens, so the reader is not asked for a page that cannot exist.
    if (count == 0) {
        MessageBoxes::notice(m_parent, QStringLiteral("请先打开一个文件"));
        return;
    }
    // The session's page can be below 1, while the box counts from 1.
    const std::optional<QString> input = GoToDialog::ask(m_parent, std::max(1, m_session.currentPage()), count);
    if (!input)
        return;
    const GoToTarget target = GoToTarget::parse(*input, count);
    if (!target.error.isEmpty()) {
        MessageBoxes::notice(m_parent, target.error);
        return;
    }
    // An empty error means the page lies between 0 and count - 1: typing 12 selects row 11.
    m_turner.selectRow(target.page);
}
