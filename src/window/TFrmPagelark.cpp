#include "window/TFrmPagelark.h"

#include "bookmarks/BookmarkController.h"
#include "bookmarks/BookmarkMenu.h"
#include "export/PagePicture.h"
#include "export/SavePicturesDialog.h"
#include "history/Histories.h"
#include "library/FileListController.h"
#include "library/ShellActions.h"
#include "navigation/ChapterIndex.h"
#include "navigation/ChapterListModel.h"
#include "navigation/FindBar.h"
#include "navigation/NavigationController.h"
#include "navigation/SearchHitOverlay.h"
#include "platform/AppPaths.h"
#include "platform/Cp936Codec.h"
#include "platform/FontSupport.h"
#include "platform/MessageBoxes.h"
#include "platform/NativePath.h"
#include "platform/StepTrace.h"
#include "platform/WinColor.h"
#include "reader/AutoScroller.h"
#include "reader/BookmarkList.h"
#include "reader/EncodingMenu.h"
#include "reader/LineWidthFitter.h"
#include "reader/OpenStatus.h"
#include "reader/PageKeys.h"
#include "reader/PageListModel.h"
#include "reader/PageListView.h"
#include "reader/PageRelayout.h"
#include "reader/PageRenderer.h"
#include "reader/PageTurner.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "script/ScriptCommand.h"
#include "settings/FontDialog.h"
#include "settings/LineSpaceDialog.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechController.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechEngines.h"
#include "speech/SpeechReader.h"
#include "speech/SpokenSentenceOverlay.h"
#include "window/AboutDialog.h"
#include "window/OptionsCommand.h"
#include "window/ShortcutsDialog.h"
#include "window/WindowPalette.h"
#include "window/WindowRoom.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleHints>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {
const QString kAppTitle = QStringLiteral("Pagelark V" PAGELARK_VERSION_TEXT);
constexpr qint64 kWindowColor = 16183522;
constexpr int kSmallestFontSize = 8;
constexpr int kSlowestSpeedOffset = 500; // the speed slider's 0 is 500 ms

// The speed slider's value in seconds, rounded to a tenth, in the shortest form: "0.5Sec.", "5Sec.".
// Halves round up (the values are positive): 750 ms reads 0.8, 1250 ms 1.3. The decimal separator
// is the default locale's (the system's unless the program sets another).
QString speedLabelText(int position)
{
    const int tenths = (position + kSlowestSpeedOffset + 50) / 100;
    return QLocale().toString(tenths / 10.0, 'g', QLocale::FloatingPointShortest) + QStringLiteral("Sec.");
}
} // namespace

TFrmPagelark::TFrmPagelark(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPagelark"));
    m_ui.setupUi(this);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(kAppTitle);
    setWindowTitle(kAppTitle);
    QFont windowFont(QStringLiteral("宋体"));
    windowFont.setPixelSize(FontSupport::pointsToPixels(9));
    setFont(windowFont);
    setAutoFillBackground(true);
    setMinimumSize(WindowRoom::kLeastSize);
    resize(WindowRoom::kLeastSize);

    AppPaths::appPath(); // decided by main(), or by a test, before the window exists
    StepTrace::step(QStringLiteral("FormCreate"));
    StepTrace::step(QStringLiteral("LoadOptions"));
    m_settings = new SettingsStore(AppPaths::optionsFile(), this);
    m_settings->load();
    m_palette = new WindowPalette(*this, colorFromInt(kWindowColor));
    followDesktopScheme();
    m_palette->setNight(m_settings->options().NightPaper);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &TFrmPagelark::followDesktopScheme);
#endif

    createParts();
    connectSession();
    connectCommands();
    connectSliders();
    connect(m_settings, &SettingsStore::changed, this, &TFrmPagelark::applySettings);
    qApp->installEventFilter(this);
}

TFrmPagelark::~TFrmPagelark()
{
    // The parts go with the window's children; the key handler refers to some of them.
    m_pageKeys.reset();
    // The application outlives the window: its palette is the desktop's again.
    m_palette->setNight(false);
    StepTrace::step(QStringLiteral("FormDestroy"));
}

void TFrmPagelark::createParts()
{
    const Options &o = m_settings->options();
    m_session = new ReaderSession(this);
    m_renderer = new PageRenderer(*m_session, this);
    m_renderer->follow(*m_settings);
    PageLook &look = m_renderer->look();
    m_session->setRecords(m_records);
    m_session->setPageGeometry(look.geometry());
    // The page header and the panes name the new book before its first page is drawn.
    connect(m_session, &ReaderSession::bookOpened, this, [this] {
        m_renderer->look().sheet().BookName = QFileInfo(m_session->path()).fileName();
        m_ui.encodingPane->setText(m_encodingMenu->paneCaption());
        m_ui.pathPane->setText(m_session->path());
    });
    m_turner = new PageTurner(*m_session, m_ui.pageView, m_ui.pageList, m_ui.pageListModel, this);
    m_histories = new Histories(m_ui.fileHistoryMenu, m_ui.folderHistoryMenu, this);
    m_histories->files().setLimit(o.HisFileCount);
    m_histories->folders().setLimit(o.HisFolderCount);
    connect(m_settings, &SettingsStore::changed, m_histories, [this] {
        const Options &now = m_settings->options();
        m_histories->setLimits(now.HisFileCount, now.HisFolderCount);
    });
    m_autoScroller =
        new AutoScroller(*m_session, *m_settings, look, m_ui.pageView, m_ui.fileList, m_ui.autoScrollAction, this);
    m_autoScroller->setInterval(o.ScrollSpeed);
    m_script = new ScriptCommand(*m_session, m_ui.pageView, this);
    m_navigation = new NavigationController(
        *m_session, *m_renderer, *m_turner, m_ui.pageView,
        {m_ui.pageTabs, m_ui.chapterPane, m_ui.chapterList, m_ui.chapterHint, m_ui.findBar, m_ui.chapterPlacePane,
         m_ui.pageViewMenu, m_ui.markHeadingAction, m_ui.notHeadingAction, m_ui.chapterListMenu, m_ui.searchList},
        this);
    m_pageKeys = std::make_unique<PageKeys>(
        m_ui.pageView, *m_turner, look, QList<const QWidget *>{m_ui.pageList, m_ui.chapterList},
        QList<const QWidget *>{m_ui.fontSizeSlider, m_ui.lineSpacingSlider, m_ui.speedSlider});

    m_room = new WindowRoom(*this, m_ui.sidePanelAction, m_ui.fullScreenAction, m_ui.mainSplitter, m_ui.sidePanel,
                            m_ui.pageView, m_ui.toolBar);
    m_ui.nightPaperAction->setChecked(o.NightPaper);
    m_encodingMenu = new EncodingMenu(*m_session, m_records, m_ui.encodingMenu, m_ui.encodingActions, this);
    m_room->restore(o);

    createSpeech();
    connectRenderer();

    m_histories->load();
    // The bookmarks restore a book's marks once its rows exist, and the history takes the book after.
    createBookmarks();
    connect(m_session, &ReaderSession::bookOpened, m_histories, [this] { m_histories->addFile(m_session->path()); });

    StepTrace::step(QStringLiteral("RegisterDropTargets"));
    m_fileList = new FileListController(
        *m_session, *m_histories, m_ui.fileList, m_ui.fileListMenu, m_ui.pageView,
        [this] { return m_ui.autoScrollAction->isChecked(); }, this);
    m_fileList->registerDropTargets();
    // Long enough to be read; the panes come back after it.
    connect(m_fileList, &FileListController::notice, this,
            [this](const QString &text) { statusBar()->showMessage(text, 15000); });
    new OpenStatus(*m_session, statusBar(), m_ui.cancelOpenAction, this);
}

void TFrmPagelark::createSpeech()
{
    m_speechEngine = SpeechEngines::create(this);
    m_speechReader = new SpeechReader(*m_session, *m_speechEngine, this);
    // The end-of-chapter sleep timer asks the chapters found in the open book.
    const ChapterListModel *chapters = m_navigation->chapterModel();
    m_speechReader->setChapterStart([chapters](int sourceLine) {
        for (int row = 0; row < chapters->rowCount(); ++row) {
            if (chapters->chapter(row).sourceLine == sourceLine)
                return true;
        }
        return false;
    });
    new SpeechController(*m_speechReader, *m_speechEngine, *m_settings, *m_renderer, m_ui.pageView, m_ui.fileList,
                         {m_ui.speakAction, m_ui.stopSpeakingAction, m_ui.speakHereAction}, this);
}

void TFrmPagelark::createBookmarks()
{
    // One list of the open book's marks: the commands change it, the rest show it.
    m_bookmarkList = &m_session->bookmarks();
    m_bookmarkList->setFirstLineSource([rows = m_ui.pageListModel](int page) { return rows->firstLine(page); });
    m_ui.pageListModel->setBookmarks(m_bookmarkList);
    m_bookmarks = new BookmarkController(*m_session, *m_settings, m_records, *m_bookmarkList, this);
    // A book shown while it is split takes its place once its page last read is laid out.
    m_session->setPlaceToShow([this](const QString &digest, bool noLocate) -> std::optional<LinePosition> {
        const std::optional<PageStart> place = m_bookmarks->placeToShow(digest, noLocate);
        if (!place)
            return std::nullopt;
        return LinePosition{place->offset, place->sourceLine};
    });
    // The bookmark button's list and the bookmark menu's submenu.
    for (QMenu *menu : {m_ui.markListMenu, m_ui.goToMarkMenu}) {
        auto *shown = new BookmarkMenu(*m_bookmarkList, menu, this);
        connect(shown, &BookmarkMenu::pageChosen, m_bookmarks, &BookmarkController::goToMark);
    }
}

void TFrmPagelark::connectRenderer()
{
    m_renderer->addOverlay(std::make_unique<SearchHitOverlay>(m_navigation->search()));
    // 页眉显示章节名: the headers name the chapters once they are found.
    m_renderer->setHeaderTitle([navigation = m_navigation](int page) { return navigation->chapterTitle(page); });
    connect(&m_navigation->chapters(), &ChapterIndex::chaptersFound, m_ui.pageView, &PageView::redrawAll);
    m_renderer->addOverlay(std::make_unique<SpokenSentenceOverlay>(*m_speechReader));
    const PageRenderer *renderer = m_renderer;
    m_ui.pageView->setViewColor(renderer->look().viewColor());
    m_ui.pageView->setPagePainter([renderer](QImage &image, int page) { renderer->render(image, page); });
    m_ui.pageView->setLineHeight([renderer] { return renderer->look().lineAdvance(); });
    connect(m_renderer, &PageRenderer::repaintNeeded, this, [this] {
        m_ui.pageView->setViewColor(m_renderer->look().viewColor());
        m_ui.pageView->redrawAll();
    });
    m_widthFitter = new LineWidthFitter(*m_ui.pageView, m_renderer->look(), this);
    connect(m_widthFitter, &LineWidthFitter::widthChanged, this, &TFrmPagelark::relayout);
    connect(m_ui.pageView, &PageView::zoomRequested, this, &TFrmPagelark::zoom);
    connect(m_renderer, &PageRenderer::relayoutNeeded, this, [this] {
        m_ui.pageView->setViewColor(m_renderer->look().viewColor());
        relayout();
    });
    connect(m_session, &ReaderSession::firstPagesLaidOut, this,
            [this](const PageModel *pages, int page) { m_renderer->look().drawAhead(*pages, page); });
    connect(m_session, &ReaderSession::firstPageLinesAhead, this,
            [this](const PageModel *pages, int page, int from, int to) {
                m_renderer->look().drawAheadLines(*pages, page, from, to);
            });
}

void TFrmPagelark::connectSession()
{
    // The position follows the page being read, and the new book once its rows are all there.
    const auto showPosition = [this] {
        m_ui.positionPane->setText(positionText(m_session->currentPage(), m_ui.pageListModel->rowCount(),
                                                m_session->totalChars(), QLocale::system()));
    };
    connect(m_session, &ReaderSession::currentPageChanged, this, showPosition);
    connect(m_session, &ReaderSession::bookShown, this, showPosition);
    connect(m_session, &ReaderSession::pagesAppended, this, showPosition);
    connect(m_session, &ReaderSession::pagesFilled, this, showPosition);
    connect(m_session, &ReaderSession::openFailed, this,
            [this](const QString &path, ReaderSession::OpenResult result) { reportOpenFailure(path, int(result)); });
    connect(m_ui.pageView, &PageView::focusEntered, this,
            [this] { m_ui.hintPane->setText(QStringLiteral("可使用PageUp、PageDown键翻屏 ")); });
    connect(m_ui.pageView, &PageView::focusLeft, m_ui.hintPane, &QLabel::clear);
}

void TFrmPagelark::reportOpenFailure(const QString &path, int result)
{
    const auto reason = ReaderSession::OpenResult(result);
    if (reason == ReaderSession::OpenResult::TooLarge)
        MessageBoxes::error(this, QStringLiteral("内存不足，无法打开文件\r\n") + path);
    else if (reason == ReaderSession::OpenResult::Unreadable)
        MessageBoxes::error(this, QStringLiteral("无法打开文件\r\n") + path);
}

void TFrmPagelark::connectCommands()
{
    const ReaderWindowUi &ui = m_ui;
    connect(ui.openFilesAction, &QAction::triggered, m_fileList, &FileListController::chooseFiles);
    connect(ui.openFolderAction, &QAction::triggered, m_fileList, &FileListController::chooseFolder);
    connect(ui.saveAsAction, &QAction::triggered, this, &TFrmPagelark::savePictures);
    connect(ui.quitAction, &QAction::triggered, this, &QWidget::close);
    connect(ui.setMarkAction, &QAction::triggered, m_bookmarks, &BookmarkController::toggleMark);
    connect(ui.markPageAction, &QAction::triggered, m_bookmarks, &BookmarkController::toggleMark);
    connect(ui.deleteAllMarksAction, &QAction::triggered, m_bookmarks, &BookmarkController::deleteAllMarks);
    connect(ui.fontAction, &QAction::triggered, this, &TFrmPagelark::chooseFont);
    connect(ui.lineSpacingAction, &QAction::triggered, this, &TFrmPagelark::chooseLineSpacing);
    connect(ui.optionsAction, &QAction::triggered, this, [this] {
        OptionsCommand::run(this, *m_settings, *m_navigation, m_speechEngine->voices(), [this] { reloadPicture(); });
    });
    connect(ui.toSimplifiedAction, &QAction::triggered, m_script, &ScriptCommand::toSimplified);
    connect(ui.toTraditionalAction, &QAction::triggered, m_script, &ScriptCommand::toTraditional);
    connect(ui.homePageAction, &QAction::triggered, this, &TFrmPagelark::openHomePage);
    connect(ui.shortcutsAction, &QAction::triggered, this, [this] { ShortcutsDialog::run(this, commands()); });
    connect(ui.aboutAction, &QAction::triggered, this, [this] { AboutDialog::run(this); });
    connect(ui.firstPageAction, &QAction::triggered, m_turner, &PageTurner::firstPage);
    connect(ui.previousPageAction, &QAction::triggered, m_turner, &PageTurner::previousPage);
    connect(ui.nextPageAction, &QAction::triggered, m_turner, &PageTurner::nextPage);
    connect(ui.lastPageAction, &QAction::triggered, m_turner, &PageTurner::lastPage);
    connect(ui.readFileAction, &QAction::triggered, m_fileList, &FileListController::openFileItem);
    connect(ui.openWithDesktopAction, &QAction::triggered, m_fileList, &FileListController::openFileItemWithDesktop);
    connect(ui.openWithChooserAction, &QAction::triggered, m_fileList, &FileListController::openFileItemWithChooser);
    connect(ui.removeFileAction, &QAction::triggered, m_fileList, &FileListController::removeSelected);
    connect(ui.filePropertiesAction, &QAction::triggered, m_fileList, &FileListController::showFileItemProperties);
    connect(ui.sidePanelAction, &QAction::triggered, m_room, &WindowRoom::toggleSidePanel);
    connect(ui.fullScreenAction, &QAction::triggered, m_room, &WindowRoom::toggleFullScreen);
    connect(ui.zoomInAction, &QAction::triggered, this, [this] { zoom(1); });
    connect(ui.zoomOutAction, &QAction::triggered, this, [this] { zoom(-1); });
    connect(ui.zoomResetAction, &QAction::triggered, this, [this] { zoom(0); });
    connect(ui.nightPaperAction, &QAction::triggered, this,
            [this](bool on) { m_settings->update([on](Options &s) { s.NightPaper = on; }); });
    connect(ui.findTextAction, &QAction::triggered, m_navigation, &NavigationController::find);
    connect(ui.findNextAction, &QAction::triggered, m_navigation, &NavigationController::findNext);
    connect(ui.findPreviousAction, &QAction::triggered, m_navigation, &NavigationController::findPrevious);
    connect(ui.goToPageAction, &QAction::triggered, m_navigation, &NavigationController::goToPage);
    connect(ui.chaptersAction, &QAction::triggered, m_navigation, &NavigationController::showChapters);
    connect(ui.nextChapterAction, &QAction::triggered, m_navigation, &NavigationController::nextChapter);
    connect(ui.previousChapterAction, &QAction::triggered, m_navigation, &NavigationController::previousChapter);
    connect(ui.backAction, &QAction::triggered, m_navigation, &NavigationController::back);
    connect(ui.forwardAction, &QAction::triggered, m_navigation, &NavigationController::forward);
    connect(ui.markHeadingAction, &QAction::triggered, m_navigation, &NavigationController::markHeading);
    connect(ui.notHeadingAction, &QAction::triggered, m_navigation, &NavigationController::markNotHeading);
    connect(ui.detectChaptersAction, &QAction::triggered, m_navigation, &NavigationController::detectChaptersAgain);
    connect(ui.clearChapterVerdictsAction, &QAction::triggered, m_navigation,
            &NavigationController::clearChapterVerdicts);
}

// ---- The tool bar's sliders: font size, line spacing, auto-scroll speed ----------------------

void TFrmPagelark::connectSliders()
{
    // A label shows its slider's position, whoever moved it; the work runs only when the reader did.
    connect(m_ui.fontSizeSlider, &QSlider::valueChanged, this, [this](int position) {
        m_ui.fontSizeLabel->setText(QString::number(position + kSmallestFontSize));
        if (!m_quietSliders)
            m_settings->update([position](Options &o) { o.FontSize = position + kSmallestFontSize; });
    });
    connect(m_ui.lineSpacingSlider, &QSlider::valueChanged, this, [this](int position) {
        m_ui.lineSpacingLabel->setText(QString::number(position));
        if (!m_quietSliders)
            m_settings->update([position](Options &o) { o.LineSpacing = position; });
    });
    connect(m_ui.speedSlider, &QSlider::valueChanged, this, [this](int position) {
        m_ui.speedLabel->setText(speedLabelText(position));
        if (m_quietSliders)
            return;
        m_autoScroller->setInterval(position + kSlowestSpeedOffset);
        m_settings->update([position](Options &o) { o.ScrollSpeed = position + kSlowestSpeedOffset; });
    });

    showSliders();
    // The stored speed sets the timer even where the slider cannot show it; the slider's speed is
    // what is kept from then on.
    setSliderQuietly(m_ui.speedSlider, m_autoScroller->interval() - kSlowestSpeedOffset);
    m_ui.speedLabel->setText(speedLabelText(m_ui.speedSlider->value()));
    m_settings->update([this](Options &o) { o.ScrollSpeed = m_ui.speedSlider->value() + kSlowestSpeedOffset; });
}

void TFrmPagelark::zoom(int steps)
{
    // The slider's range and steps, whatever the settings held; 0 is the default size.
    const int size = steps == 0 ? Options().FontSize : m_ui.fontSizeSlider->value() + kSmallestFontSize + steps;
    m_ui.fontSizeSlider->setValue(size - kSmallestFontSize);
}

void TFrmPagelark::setSliderQuietly(QSlider *slider, int position)
{
    QScopedValueRollback<bool> quiet(m_quietSliders, true);
    slider->setValue(position); // clamps to the range
}

void TFrmPagelark::showSliders()
{
    const Options &o = m_settings->options();
    setSliderQuietly(m_ui.fontSizeSlider, o.FontSize - kSmallestFontSize);
    setSliderQuietly(m_ui.lineSpacingSlider, o.LineSpacing);
}

// ---- Settings in force -------------------------------------------------------------------------

// The window's own controls show the settings in force; the renderer, the histories and the
// auto-scroll follow the store themselves.
void TFrmPagelark::applySettings(const Options &before)
{
    if (!before.FollowDarkMode && m_settings->options().FollowDarkMode)
        followDesktopScheme();
    m_ui.nightPaperAction->setChecked(m_settings->options().NightPaper);
    m_palette->setNight(m_settings->options().NightPaper);
    showSliders();
}

void TFrmPagelark::followDesktopScheme()
{
    if (!m_settings->options().FollowDarkMode)
        return;
    bool dark = m_palette->desktopIsDark();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Where Qt knows the desktop's scheme it is the one followed; otherwise its palette tells.
    if (const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme(); scheme != Qt::ColorScheme::Unknown)
        dark = scheme == Qt::ColorScheme::Dark;
#endif
    if (dark != m_settings->options().NightPaper)
        m_settings->update([dark](Options &o) { o.NightPaper = dark; });
}

// ---- Help ----------------------------------------------------------------------------------------

void TFrmPagelark::openHomePage()
{
    const QString address = QString::fromUtf8(PAGELARK_HOME_PAGE);
    openDocument(address, this, [this, address](const QString &reason) {
        MessageBoxes::error(this, QStringLiteral("无法打开主页 ") + address + QStringLiteral("：") + reason);
    });
}

QList<QAction *> TFrmPagelark::commands() const
{
    // Every command of the window, in the order of its menus, then those in no menu.
    QList<QAction *> out;
    const auto take = [&out](QAction *action) {
        if (!action->isSeparator() && !action->menu() && !action->text().isEmpty() && !out.contains(action))
            out.append(action);
    };
    const std::function<void(const QMenu *)> walk = [&](const QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            else
                take(action);
        }
    };
    for (const QAction *top : menuBar()->actions())
        if (top->menu())
            walk(top->menu());
    for (QAction *action : findChildren<QAction *>())
        take(action);
    return out;
}

void TFrmPagelark::reloadPicture()
{
    m_renderer->reloadPicture();
}

void TFrmPagelark::relayout()
{
    StepTrace::step(QStringLiteral("Relayout"));
    PageLook &look = m_renderer->look();
    m_widthFitter->fit();
    look.rebuildSheet();
    if (m_session->pages().pageCount() == 0) {
        m_session->setPageGeometry(look.geometry());
        return;
    }
    PageRelayout::fitPages(*m_session, *m_ui.pageView, look.geometry());
    m_ui.pageView->redrawAll();
}

void TFrmPagelark::chooseFont()
{
    // The dialog opens with the font as the pages show it.
    const TextFont &o = m_renderer->look().font();
    FontChoice choice{o.Name, o.Size, colorFromInt(o.Color), o.Bold, o.Italic, o.Underline, o.StrikeOut};
    if (!FontDialog::run(this, choice))
        return;
    // A colour left as shown stays the day's: at night the dialog shows the night text colour.
    const bool colourChanged = choice.color != colorFromInt(o.Color);
    m_settings->update([&choice, colourChanged](Options &s) {
        s.FontName = choice.name;
        s.FontSize = std::clamp(choice.size, 8, 24);
        if (colourChanged)
            s.FontColor = int(colorToInt(choice.color));
        s.Bold = choice.bold;
        s.Italic = choice.italic;
        s.Underline = choice.underline;
        s.StrikeOut = choice.strikeOut;
    });
}

void TFrmPagelark::chooseLineSpacing()
{
    int spacing = m_settings->options().LineSpacing;
    if (!LineSpaceDialog::run(this, spacing))
        return;
    // A changed position lays the book out at once; the confirmed number, clamped by the slider, is
    // applied again even when the slider already showed it (a kept spacing outside its range).
    m_ui.lineSpacingSlider->setValue(spacing);
    const int position = m_ui.lineSpacingSlider->value();
    m_settings->update([position](Options &o) { o.LineSpacing = position; });
    relayout();
}

void TFrmPagelark::savePictures()
{
    const PageModel &pages = m_session->pages();
    if (pages.pageCount() == 0) {
        MessageBoxes::notice(this, QStringLiteral("请先打开一个文件"));
        return;
    }
    // A book shown at the page it was left at has pages not laid out yet: they would be saved blank.
    if (pages.hasPagesAhead()) {
        MessageBoxes::notice(this, QStringLiteral("这本书还在打开，有的页面还没有排好，请稍候再保存图片"));
        return;
    }
    QScopedValueRollback<bool> saving(m_savingPictures, true);
    QString folder = m_settings->options().SavePicFolder;
    // Pictures show the pages as the window does, in the script shown, drawn on screen or not.
    SavePicturesDialog::run(
        this, pages.pageCount(), m_session->path(),
        [this](int page) {
            const PageLook &look = m_renderer->look();
            return PagePicture::draw(m_session->shownText(), page, look.sheet(), look.font(), look.smooth());
        },
        m_session->currentPage() - 1, &folder);
    // Kept as code page 936 text: a folder it cannot name is not remembered rather than kept wrong.
    if (folder != m_settings->options().SavePicFolder && !NativePath::hasRawBytes(folder) &&
        Cp936::toUnicode(Cp936::fromUnicode(folder)) == folder)
        m_settings->update([folder](Options &o) { o.SavePicFolder = folder; });
}

// ---- Start and close ---------------------------------------------------------------------------

void TFrmPagelark::openPaths(const QStringList &paths)
{
    m_fileList->openDropped(paths);
}

void TFrmPagelark::showAtStart()
{
    m_room->showAtStart();
}

void TFrmPagelark::skipReopenAtStart()
{
    m_reopenAsked = true;
}

void TFrmPagelark::openPathsOnceShown(const QStringList &paths)
{
    onceShown([this, paths] { openPaths(paths); });
}

void TFrmPagelark::onceShown(std::function<void()> call)
{
    m_shownCalls.append(std::move(call));
    if (windowHandle() && windowHandle()->isExposed())
        QMetaObject::invokeMethod(this, &TFrmPagelark::runShownCalls, Qt::QueuedConnection);
}

void TFrmPagelark::runShownCalls()
{
    const QList<std::function<void()>> calls = std::exchange(m_shownCalls, {});
    for (const std::function<void()> &call : calls)
        call();
}

void TFrmPagelark::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_ui.pageList->setFocus(Qt::OtherFocusReason);
    if (!m_startReported) {
        m_startReported = true;
        // Said once, at start: at the close it would be too late to keep anything.
        if (const QString problem = AppPaths::problem(); !problem.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this, problem] {
                    MessageBoxes::error(this, QStringLiteral("无法写入数据文件夹，书签、阅读位置和设置将不能保存：") +
                                                  problem);
                },
                Qt::QueuedConnection);
    }
    if (!m_reopenAsked) {
        m_reopenAsked = true;
        if (m_settings->options().ReopenLastBook)
            onceShown([this] {
                // A book the user opened meanwhile stays.
                if (!m_session->isOpen() && !m_session->isOpening())
                    m_fileList->reopenLastBook();
            });
    }
}

void TFrmPagelark::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        emit closing();
    }
    // A book still opening is let go: the open book's record is the one kept.
    m_session->cancelOpen();
    closeOnce();
    event->accept();
}

void TFrmPagelark::closeOnce()
{
    // Runs once, however the close was asked for.
    if (m_closed)
        return;
    m_closed = true;
    StepTrace::step(QStringLiteral("FormClose"));
    m_bookmarks->saveMarks();
    StepTrace::step(QStringLiteral("SaveOptions"));
    Options kept = m_settings->options();
    m_room->capture(kept);
    {
        // Kept as they are, not put in force: the window is closing.
        const QSignalBlocker quiet(m_settings);
        m_settings->set(kept);
    }
    OptionsCommand::save(this, *m_settings);
    m_histories->save(kept.ClearFileHis, kept.ClearFolderHis);
}

// ---- Keys and the page list's menu ---------------------------------------------------------------

bool TFrmPagelark::eventFilter(QObject *watched, QEvent *event)
{
    // A book's open waits for the window's first expose (seen here before the window paints what it
    // asks for, so the calls come in the turn after): the open takes both cores for a while, and
    // until then the window is not on the screen at all.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() &&
        !m_shownCalls.isEmpty())
        QMetaObject::invokeMethod(this, &TFrmPagelark::runShownCalls, Qt::QueuedConnection);
    if (event->type() == QEvent::MouseButtonPress && watched == m_ui.pageList->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        if (mouse->button() == Qt::RightButton && m_ui.pageList->indexAt(pos).isValid())
            m_ui.pageListMenu->popup(m_ui.pageList->viewport()->mapToGlobal(pos));
        return false;
    }
    // The window sees the page keys before the focused control, which still gets them. A key the
    // control ignores travels up to its parents through this filter again: act on its first stop.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget() &&
        isAncestorOf(static_cast<QWidget *>(watched)) && pageKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    // The sliders take the wheel only when they have the focus, so scrolling over the tool bar
    // never lays the book out again.
    const bool slider =
        watched == m_ui.fontSizeSlider || watched == m_ui.lineSpacingSlider || watched == m_ui.speedSlider;
    if (event->type() == QEvent::Wheel && slider && !static_cast<QWidget *>(watched)->hasFocus())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool TFrmPagelark::pageKey(QObject *watched, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_autoScroller->isRunning()) {
        m_ui.autoScrollAction->trigger();
        return false;
    }
    // Esc leaves full screen, unless the find bar takes it to close itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_room->isPageAlone() &&
        !m_ui.findBar->isAncestorOf(static_cast<QWidget *>(watched))) {
        m_ui.fullScreenAction->trigger();
        return true;
    }
    return m_pageKeys->handle(watched, event);
}

QString TFrmPagelark::positionText(int n, int rows, qint64 chars, const QLocale &locale)
{
    // Halves go to the even neighbour, as the default rounding mode does.
    const long percent = rows > 0 ? std::lrint(double(n) * 100.0 / double(rows)) : 0;
    return QString::number(n) + u'/' + QString::number(rows) + QStringLiteral("页 约") + locale.toString(chars) +
           QStringLiteral("字 已读") + QString::number(percent) + QStringLiteral("% ");
}

ReaderSession &TFrmPagelark::session()
{
    return *m_session;
}
const ReaderSession &TFrmPagelark::session() const
{
    return *m_session;
}
SettingsStore &TFrmPagelark::settings()
{
    return *m_settings;
}
const SettingsStore &TFrmPagelark::settings() const
{
    return *m_settings;
}
PageLook &TFrmPagelark::pageLook()
{
    return m_renderer->look();
}
PageTurner &TFrmPagelark::pageTurner()
{
    return *m_turner;
}
FileListController &TFrmPagelark::fileList()
{
    return *m_fileList;
}
Histories &TFrmPagelark::histories()
{
    return *m_histories;
}
AutoScroller &TFrmPagelark::autoScroller()
{
    return *m_autoScroller;
}
const AutoScroller &TFrmPagelark::autoScroller() const
{
    return *m_autoScroller;
}
ScriptCommand &TFrmPagelark::scriptCommand()
{
    return *m_script;
}
NavigationController &TFrmPagelark::navigation()
{
    return *m_navigation;
}
SpeechReader &TFrmPagelark::speechReader()
{
    return *m_speechReader;
}
const BookmarkList &TFrmPagelark::bookmarks() const
{
    return *m_bookmarkList;
}
