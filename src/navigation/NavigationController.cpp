#include "navigation/NavigationController.h"

#include "navigation/ChapterListModel.h"
#include "navigation/ChapterRules.h"
#include "navigation/FindBar.h"
#include "navigation/GoToDialog.h"
#include "navigation/GoToTarget.h"
#include "navigation/HitList.h"
#include "navigation/PagePlace.h"
#include "platform/AppPaths.h"
#include "platform/Cp936Codec.h"
#include "platform/MessageBoxes.h"
#include "reader/PageLook.h"
#include "reader/PageTurner.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "script/ScriptConverter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

namespace {
const QColor kMarkColor(255, 150, 0, 110);

bool takesText(const QObject *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}
} // namespace

// Where workers hand their results: the controller while it lives. It lets go of it under the
// lock as it is destroyed, so a worker finishing later posts nothing instead of reaching a freed
// object.
struct NavigationController::Inbox
{
    std::mutex mutex;
    NavigationController *owner = nullptr;
};

NavigationController::NavigationController(ReaderSession &session, const PageLook &look, PageTurner &turner,
                                           PageView *view, QWidget *pageList, QWidget *parent)
    : QObject(parent), m_session(session), m_look(look), m_turner(turner), m_view(view), m_pageList(pageList),
      m_parent(parent), m_inbox(std::make_shared<Inbox>())
{
    m_inbox->owner = this;
    connect(&session, &ReaderSession::bookShown, this, &NavigationController::bookOpened);
    m_chapters = new ChapterListModel(this);
    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(150);
    connect(m_searchDelay, &QTimer::timeout, this, &NavigationController::startSearch);
}

NavigationController::~NavigationController()
{
    cancelWork();
    const std::lock_guard lock(m_inbox->mutex);
    m_inbox->owner = nullptr;
}

void NavigationController::post(const std::shared_ptr<Inbox> &inbox, std::function<void(NavigationController &)> work)
{
    const std::lock_guard lock(inbox->mutex);
    if (NavigationController *owner = inbox->owner)
        QMetaObject::invokeMethod(
            owner, [owner, work = std::move(work)] { work(*owner); }, Qt::QueuedConnection);
}

// A pool the application owns: only the application's end waits for it, and by then each worker
// has been cancelled and stops within a slice of its work. Two threads, so a search never queues
// behind a detection.
QThreadPool *NavigationController::workers()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}

void NavigationController::runWorker(std::function<void()> work)
{
    workers()->start([gate = m_workerGate, work = std::move(work)] {
        if (gate)
            gate();
        work();
    });
}

void NavigationController::cancelWork()
{
    if (m_detectCancel)
        m_detectCancel->store(true);
    if (m_searchCancel)
        m_searchCancel->store(true);
}

QString NavigationController::rulesPath() const
{
    return AppPaths::chapterRulesFile();
}

// ---- Layout ------------------------------------------------------------------------------

QWidget *NavigationController::wrapPageList(QWidget *pageList)
{
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(pageList, QStringLiteral("页面"));

    m_chapterPane = new QWidget;
    m_chapterPane->setObjectName(QStringLiteral("ChapterPane"));
    auto *column = new QVBoxLayout(m_chapterPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_chapterList = new QTreeView(m_chapterPane);
    m_chapterList->setObjectName(QStringLiteral("ChapterList"));
    m_chapterList->setModel(m_chapters);
    m_chapterList->setRootIsDecorated(false);
    m_chapterList->setUniformRowHeights(true);
    m_chapterList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_chapterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_chapterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_chapterList->setAllColumnsShowFocus(true);
    m_chapterList->header()->setStretchLastSection(false);
    m_chapterList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_chapterList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    column->addWidget(m_chapterList, 1);
    m_chapterHint = new QLabel(QStringLiteral("打开一本书后，这里列出它的章节。"), m_chapterPane);
    m_chapterHint->setObjectName(QStringLiteral("ChapterHint"));
    m_chapterHint->setWordWrap(true);
    m_chapterHint->setMargin(4);
    column->addWidget(m_chapterHint);
    m_tabs->addTab(m_chapterPane, QStringLiteral("目录"));

    connect(m_chapterList, &QTreeView::clicked, this, [this](const QModelIndex &index) { chapterChosen(index.row()); });
    connect(m_chapterList, &QTreeView::activated, this,
            [this](const QModelIndex &index) { chapterChosen(index.row()); });
    return m_tabs;
}

QWidget *NavigationController::wrapPageView(PageView *pageView)
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("PageViewPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pageView->setParent(pane);
    column->addWidget(pageView, 1);
    m_findBar = new FindBar(pane);
    column->addWidget(m_findBar);
    connect(m_findBar, &FindBar::textChanged, this, [this] { m_searchDelay->start(); });
    connect(m_findBar, &FindBar::nextAsked, this, &NavigationController::findNext);
    connect(m_findBar, &FindBar::previousAsked, this, &NavigationController::findPrevious);
    connect(m_findBar, &FindBar::closed, this, &NavigationController::closeFind);
    connect(pageView, &PageView::pageAcrossMiddleChanged, this, &NavigationController::followPage);
    return pane;
}

QMenu *NavigationController::addMenu(QMenuBar *bar, QAction *before)
{
    auto *menu = new QMenu(QStringLiteral("  查找(&S) "), bar);
    menu->setObjectName(QStringLiteral("M_Find"));
    menu->menuAction()->setObjectName(QStringLiteral("M_Find"));
    bar->insertMenu(before, menu);
    auto item = [&](const char *name, const QString &caption, const QKeySequence &keys,
                    void (NavigationController::*slot)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1StringView(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
    };
    item("M_FindText", QStringLiteral("查找..."), QKeySequence(Qt::CTRL | Qt::Key_F), &NavigationController::find);
    item("M_FindNext", QStringLiteral("查找下一个"), QKeySequence(Qt::Key_F3), &NavigationController::findNext);
    item("M_FindPrevious", QStringLiteral("查找上一个"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
         &NavigationController::findPrevious);
    menu->addSeparator()->setObjectName(QStringLiteral("N_Find1"));
    item("M_GoToPage", QStringLiteral("转到页..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         &NavigationController::goToPage);
    item("M_Chapters", QStringLiteral("目录"), QKeySequence(Qt::CTRL | Qt::Key_T), &NavigationController::showChapters);
    return menu;
}

// ---- The open book -------------------------------------------------------------------------

void NavigationController::bookOpened()
{
    cancelWork();
    m_searchDelay->stop();
    m_searching = false;
    m_pendingMove = 0;
    m_hits.reset();
    m_current = -1;
    m_text = std::make_shared<const DecodedText>(m_session.pages().text());
    m_chapters->clear();
    startDetection();
    if (m_findBar->isVisible() && !m_findBar->text().isEmpty())
        startSearch();
    else
        updateCount();
}

void NavigationController::pagesResized()
{
    m_chapters->remap(m_session.pages());
}

// ---- Chapters ------------------------------------------------------------------------------

void NavigationController::startDetection()
{
    const ChapterRules::Loaded rules = ChapterRules::load(rulesPath());
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_detectCancel = cancel;
    const int generation = ++m_detectGeneration;
    m_detecting = true;
    m_chapterHint->setText(rules.error.isEmpty() ? QStringLiteral("正在查找章节标题…")
                                                 : QStringLiteral("无法写入章节规则文件 ") + rulesPath() +
                                                       QStringLiteral("：") + rules.error);
    m_chapterHint->show();
    const QStringList list = ChapterRules::parse(rules.text);
    DetectionLimits limits;
    limits.cancel = cancel.get();
    limits.timeLimit = m_detectionTimeLimit;
    runWorker([inbox = m_inbox, text = m_text, list, cancel, limits, generation] {
        const ChapterDetector detector(list);
        const ChapterDetection found = detector.detect(*text, limits);
        if (found.end == ChapterDetection::End::Cancelled || cancel->load())
            return;
        post(inbox, [generation, found, invalid = detector.invalidRules()](NavigationController &self) {
            self.chaptersFound(generation, found, invalid);
        });
    });
    m_rulesErrorShown = !rules.error.isEmpty();
}

void NavigationController::chaptersFound(int generation, const ChapterDetection &found, const QStringList &invalid)
{
    if (generation != m_detectGeneration)
        return;
    m_detecting = false;
    m_chapters->setChapters(found.chapters, m_session.pages());
    QString hint;
    if (found.end == ChapterDetection::End::OutOfTime) {
        hint = QStringLiteral("查找章节标题用时太长，已停止，目录只列出此前找到的标题。");
        if (!found.slowestRule.isEmpty())
            hint += QStringLiteral("\n最慢的规则：") + found.slowestRule;
    } else if (m_chapters->rowCount() == 0) {
        hint = QStringLiteral("这本书里没有找到章节标题。标题规则可在“选项 - 设置 - 目录”中修改。");
    }
    if (!invalid.isEmpty())
        hint += (hint.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("有 ") +
                QString::number(invalid.size()) + QStringLiteral(" 条规则无法使用。");
    if (!m_rulesErrorShown) {
        m_chapterHint->setText(hint);
        m_chapterHint->setVisible(!hint.isEmpty());
    }
    followPage(m_session.currentPage() - 1);
}

void NavigationController::followPage(int page)
{
    if (!m_chapterList)
        return;
    const int row = m_chapters->rowForPage(page);
    if (m_chapterList->currentIndex().row() == row)
        return;
    if (row < 0) {
        // Before the first heading no chapter is being read.
        m_chapterList->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_chapters->index(row, 0);
    m_chapterList->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_chapterList->scrollTo(index);
}

void NavigationController::chapterChosen(int row)
{
    if (row >= 0 && row < m_chapters->rowCount())
        m_turner.selectRow(m_chapters->page(row));
}

void NavigationController::showChapters()
{
    m_tabs->setCurrentWidget(m_chapterPane);
    m_chapterList->setFocus(Qt::ShortcutFocusReason);
}

void NavigationController::applyRules(const QString &text)
{
    const QString path = rulesPath();
    if (text != ChapterRules::load(path).text) {
        QString error;
        if (!ChapterRules::save(path, text, &error)) {
            MessageBoxes::error(m_parent,
                                QStringLiteral("无法保存章节规则\r\n") + path + QStringLiteral("\r\n") + error);
            return;
        }
    }
    const QStringList invalid = ChapterDetector(ChapterRules::parse(text)).invalidRules();
    if (!invalid.isEmpty())
        MessageBoxes::notice(m_parent,
                             QStringLiteral("以下章节规则无法使用：\r\n") + invalid.join(QStringLiteral("\r\n")));
    if (m_text) {
        m_chapters->clear();
        startDetection();
    }
}

// ---- Search ----------------------------------------------------------------------------------

void NavigationController::find()
{
    m_findBar->open();
    // The hits were let go when the bar closed: count them again.
    if (!m_hits && !m_searching && !m_searchDelay->isActive() && !m_findBar->text().isEmpty())
        startSearch();
}

void NavigationController::findNext()
{
    move(1);
}

void NavigationController::findPrevious()
{
    move(-1);
}

int NavigationController::shownScript() const
{
    const PageModel &pages = m_session.pages();
    return pages.pageCount() > 0 ? pages.scriptMark(0) : 0;
}

std::vector<SearchPattern> NavigationController::patterns(const QString &query) const
{
    std::vector<SearchPattern> out;
    const std::optional<SearchPattern> typed = SearchPattern::fromText(query);
    if (!typed)
        return out;
    out.push_back(*typed);
    // Pages shown in the other script: the book holds the text in either script, the reader may
    // type either, so the query is looked for in both.
    if (shownScript() != 0) {
        for (auto target : {ScriptConverter::Target::Simplified, ScriptConverter::Target::Traditional}) {
            const QByteArray converted = ScriptConverter::convert(typed->bytes(), target);
            if (std::optional<SearchPattern> other = SearchPattern::fromCp936(converted);
                other && converted != typed->bytes())
                out.push_back(*other);
        }
    }
    return out;
}

void NavigationController::startSearch()
{
    m_searchDelay->stop();
    if (m_searchCancel)
        m_searchCancel->store(true);
    const qint64 old = m_current;
    m_current = -1;
    if (old >= 0)
        m_view->redrawAll();
    m_hits.reset();
    m_searching = false;
    const std::vector<SearchPattern> list = patterns(m_findBar->text());
    if (list.empty() || !m_text) {
        m_pendingMove = 0;
        updateCount();
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_searchCancel = cancel;
    const int generation = ++m_searchGeneration;
    m_searching = true;
    m_searchScript = shownScript();
    updateCount();
    runWorker([inbox = m_inbox, text = m_text, list, cancel, generation] {
        auto hits = std::make_shared<HitList>(text, list, cancel.get());
        if (!hits->complete() || cancel->load())
            return;
        post(inbox, [generation, hits](NavigationController &self) { self.hitsFound(generation, hits); });
    });
}

void NavigationController::hitsFound(int generation, std::shared_ptr<HitList> hits)
{
    if (generation != m_searchGeneration)
        return;
    m_searching = false;
    m_hits = std::move(hits);
    m_current = -1;
    updateCount();
    const int step = std::exchange(m_pendingMove, 0);
    if (step != 0)
        move(step);
}

qint64 NavigationController::hitCount() const
{
    return m_hits ? m_hits->count() : 0;
}

qsizetype NavigationController::heldHitPlaces() const
{
    return m_hits ? m_hits->held() : 0;
}

void NavigationController::move(int step)
{
    if (m_findBar->text().isEmpty()) {
        find();
        return;
    }
    m_findBar->show();
    // A query typed a moment ago, hits let go when the bar closed, or pages since shown in the
    // other script: search first.
    if (m_searchDelay->isActive() || (!m_searching && (!m_hits || shownScript() != m_searchScript)))
        startSearch();
    if (m_searching) {
        m_pendingMove = step;
        return;
    }
    if (!m_hits || m_hits->count() == 0)
        return;
    const qint64 count = m_hits->count();
    qint64 index = 0;
    if (m_current >= 0) {
        index = (m_current + step + count) % count;
    } else {
        // From the page being read: the first hit on or after it, or the last on or before it.
        const PageModel &pages = m_session.pages();
        const int page = std::clamp(m_session.currentPage() - 1, 0, pages.pageCount() - 1);
        auto firstFrom = [&](int p) {
            const LinePosition start = pages.pageStart(p);
            return m_hits->firstFrom(start.SourceLine, start.Offset);
        };
        if (step > 0) {
            const qint64 first = firstFrom(page);
            index = first == count ? 0 : first;
        } else {
            const qint64 end = page + 1 < pages.pageCount() ? firstFrom(page + 1) : count;
            index = end == 0 ? count - 1 : end - 1;
        }
    }
    showHit(index);
}

void NavigationController::showHit(qint64 index)
{
    const PageModel &pages = m_session.pages();
    PageView *view = m_view;
    m_current = index;
    m_shown = m_hits->at(index);
    const TextHit &hit = m_shown;
    const int page = PagePlace::pageOf(pages, hit.sourceLine, hit.offset);
    const int line = PagePlace::lineOf(pages, page, hit.sourceLine, hit.offset);
    m_turner.goToPage(page);
    // A page taller than the view: bring the hit's line into the upper third, keeping the middle of
    // the view on its page so that page stays the one being read.
    const int height = view->viewport()->height();
    const int pageHeight = pages.height(page);
    if (pageHeight + 2 * PageView::kGap > height) {
        const int top = view->surfaceRect(page).top() + view->verticalPosition();
        const int lineY = pages.topMargin(page) + line * m_look.lineAdvance();
        const int wanted = top + lineY - height / 3;
        view->setVerticalPosition(std::clamp(wanted, top - height / 2 + 1, top + pageHeight - height / 2 - 1));
    }
    view->redrawAll();
    updateCount();
}

void NavigationController::updateCount()
{
    if (m_searching)
        m_findBar->setCountText(QStringLiteral("…"));
    else if (hitCount() == 0)
        m_findBar->setCountText(m_findBar->text().isEmpty() ? QString() : QStringLiteral("0 / 0"));
    else
        m_findBar->setCountText(QString::number(m_current + 1) + QStringLiteral(" / ") + QString::number(hitCount()));
}

// The hits, and the search still counting them, go with the bar; it counts them again when it opens.
void NavigationController::closeFind()
{
    m_searchDelay->stop();
    if (m_searchCancel)
        m_searchCancel->store(true);
    ++m_searchGeneration;
    m_searching = false;
    m_pendingMove = 0;
    m_hits.reset();
    if (m_current >= 0) {
        m_current = -1;
        m_view->redrawAll();
    }
    updateCount();
    m_view->setFocus(Qt::OtherFocusReason);
}

QList<QRect> NavigationController::hitRects(int page) const
{
    QList<QRect> rects;
    const PageModel &pages = m_session.pages();
    if (m_current < 0 || page < 0 || page >= pages.pageCount())
        return rects;
    const TextHit &hit = m_shown;
    const QFontMetrics metrics(FontMeasure::drawingFont(m_look.font(), m_look.smooth()));
    const int advance = m_look.lineAdvance();
    const int lines = pages.lineCount(page);
    for (int n = 0; n < lines; ++n) {
        const LinePosition pos = pages.linePos(page, n);
        if (pos.SourceLine != hit.sourceLine)
            continue;
        // Where this display line ends in its source line: where the next one starts, or the end.
        const QByteArrayView source = pages.text().line(pos.SourceLine);
        LinePosition next{int(source.size()), pos.SourceLine};
        if (n + 1 < lines)
            next = pages.linePos(page, n + 1);
        else if (page + 1 < pages.pageCount())
            next = pages.pageStart(page + 1);
        const int end = next.SourceLine == pos.SourceLine ? next.Offset : int(source.size());
        const int from = std::max(hit.offset, pos.Offset);
        const int to = std::min(hit.offset + hit.length, end);
        if (from >= to)
            continue;
        // Counted in characters, so a line shown in the other script is marked where it shows.
        const QByteArrayView piece = source.sliced(pos.Offset, end - pos.Offset);
        const qsizetype before = Cp936::utf16Length(piece.first(from - pos.Offset));
        const qsizetype inside = Cp936::utf16Length(piece.sliced(from - pos.Offset, to - from));
        const QString shown = Cp936::toUnicode(pages.line(page, n));
        const int x1 = pages.leftMargin(page) + metrics.horizontalAdvance(shown.left(before));
        const int x2 = pages.leftMargin(page) + metrics.horizontalAdvance(shown.left(before + inside));
        rects.append(QRect(x1, pages.topMargin(page) + n * advance, std::max(1, x2 - x1), m_look.font().TextHeight));
    }
    return rects;
}

void NavigationController::drawMark(QImage &image, int page) const
{
    const QList<QRect> rects = hitRects(page);
    if (rects.isEmpty())
        return;
    QPainter painter(&image);
    for (const QRect &r : rects)
        painter.fillRect(r, kMarkColor);
}

// ---- Reading keys ----------------------------------------------------------------------------

bool NavigationController::readingKey(QObject *watched, QKeyEvent *event)
{
    if (takesText(watched))
        return false;
    PageView *view = m_view;
    const bool inView = watched == view || watched == view->viewport();
    const bool inList = watched == m_pageList || watched == m_chapterList;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int advance = m_look.lineAdvance();
    const int screen = view->viewport()->height() - advance;
    switch (event->key()) {
    case Qt::Key_Space:
        if (!(inView || inList) || (mods & ~Qt::ShiftModifier))
            return false;
        view->setVerticalPosition(view->verticalPosition() + (mods & Qt::ShiftModifier ? -screen : screen));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!inView || mods != Qt::NoModifier)
            return false;
        if (event->key() == Qt::Key_Home)
            m_turner.firstPage();
        else
            m_turner.lastPage();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!inView || mods != Qt::NoModifier)
            return false;
        view->setVerticalPosition(view->verticalPosition() + (event->key() == Qt::Key_Down ? advance : -advance));
        return true;
    default:
        return false;
    }
}

void NavigationController::goToPage()
{
    const int count = m_session.pages().pageCount();
    if (count == 0) {
        MessageBoxes::notice(m_parent, QStringLiteral("请先打开一个文件"));
        return;
    }
    const std::optional<QString> input = GoToDialog::ask(m_parent, std::max(1, m_session.currentPage()), count);
    if (!input)
        return;
    const GoToTarget target = GoToTarget::parse(*input, count);
    if (!target.error.isEmpty()) {
        MessageBoxes::notice(m_parent, target.error);
        return;
    }
    m_turner.selectRow(target.page);
}
