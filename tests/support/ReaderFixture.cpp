/*
 * Drives the reader window for widget tests. The ReaderAccess functions hand each request to the
 * part of the window that serves it; getters that read the open book first pass through settled(),
 * which waits for a pending open, so they don't see a half-opened state. Reader ties a temporary
 * program folder, a folder of books and one window together, and holds the step-trace observer
 * while it lives. A test program calls initGuiTestCase before its first window and cleanupGuiTest
 * after each test, because the hooks are shared by the whole process.
 */
#include "ReaderFixture.h"

#include "FakeSpeechEngine.h"
#include "GuiTestSupport.h"
#include "history/Histories.h"
#include "library/FileListController.h"
#include "navigation/NavigationController.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/StepTrace.h"
#include "platform/WinColor.h"
#include "reader/AutoScroller.h"
#include "reader/BookmarkList.h"
#include "reader/NightPaper.h"
#include "reader/PageListModel.h"
#include "reader/PageTurner.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "script/ScriptCommand.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechEngines.h"

#include <QAction>
#include <QLocale>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace ReaderAccess {

void trigger(QObject &window, const QString &actionName)
{
    child<QAction>(window, actionName)->trigger();
}

bool openBook(TFrmPagelark &w, const QString &path, bool noLocate)
{
    // open() only starts the work, so the result is taken from waitForOpen(). A book that was open
    // already counts as success too.
    w.session().open(path, noLocate);
    const ReaderSession::OpenResult result = w.session().waitForOpen();
    return result == ReaderSession::OpenResult::Opened || result == ReaderSession::OpenResult::AlreadyOpen;
}

bool reopenBook(TFrmPagelark &w)
{
    // When reopen() refuses, the wait is skipped and the answer is false. Unlike openBook,
    // AlreadyOpen is a failure here, since a reopen has to load the book again.
    return w.session().reopen() && w.session().waitForOpen() == ReaderSession::OpenResult::Opened;
}

// The window once the open a command started is over: what a test reads of the open book is
// what the reader sees when it has settled. Waiting never hides an open that should not have run.
TFrmPagelark &settled(const TFrmPagelark &w)
{
    // The cast lets getters that take a const window still wait for its open to end.
    auto &window = const_cast<TFrmPagelark &>(w);
    window.session().waitForOpen();
    return window;
}

int currentPage(const TFrmPagelark &w)
{
    return settled(w).session().currentPage();
}

void forceCurrentPage(TFrmPagelark &w, int page)
{
    // Doesn't settle first, so a test that has just started an open should settle before forcing a
    // page.
    w.session().setCurrentPage(page);
}

QString bookId(const TFrmPagelark &w)
{
    return settled(w).session().digest();
}

QString openBookPath(const TFrmPagelark &w)
{
    return settled(w).session().path();
}

QString loadedMark(const TFrmPagelark &w)
{
    return settled(w).session().loadedMark();
}

qint64 totalChars(const TFrmPagelark &w)
{
    return settled(w).session().totalChars();
}

PageModel &pages(TFrmPagelark &w)
{
    return settled(w).session().pagesForTests();
}

bool isOpening(const TFrmPagelark &w)
{
    // Must not go through settled(): the wait would end the very state asked about.
    return w.session().isOpening();
}

PageView *pageView(TFrmPagelark &w)
{
    return child<PageView>(w, QStringLiteral("ScrollBoxPages"));
}

PageListModel *pageListModel(TFrmPagelark &w)
{
    // Gives null when the table's model is of another type. The wait comes first, so the model is
    // reached after the open has ended.
    return qobject_cast<PageListModel *>(child<QTableView>(settled(w), QStringLiteral("RzListViewPages"))->model());
}

TextFont &textFont(TFrmPagelark &w)
{
    return w.pageLook().font();
}

PageSheet &pageMsg(TFrmPagelark &w)
{
    return w.pageLook().sheet();
}

Options options(const TFrmPagelark &w)
{
    // A copy: changing it leaves the window as it was, so changes go through changeOptions.
    return w.settings().options();
}

void changeOptions(TFrmPagelark &w, const std::function<void(Options &)> &change)
{
    w.settings().update(change);
}

HistoryList &fileHistory(TFrmPagelark &w)
{
    return settled(w).histories().files();
}

HistoryList &folderHistory(TFrmPagelark &w)
{
    return settled(w).histories().folders();
}

void addFileHistory(TFrmPagelark &w, const QString &path)
{
    w.histories().addFile(path);
}

void addFolderHistory(TFrmPagelark &w, const QString &path)
{
    w.histories().addFolder(path);
}

void openFolder(TFrmPagelark &w, const QString &folder)
{
    w.fileList().openFolder(folder);
    // Waits out an open this command may have started, so the caller reads the state after it.
    settle(w);
}

void addFiles(TFrmPagelark &w, const QStringList &paths)
{
    w.fileList().addFiles(paths);
    settle(w);
}

ReaderSession::OpenResult settle(TFrmPagelark &w)
{
    return w.session().waitForOpen();
}

FileListController &fileList(TFrmPagelark &w)
{
    return w.fileList();
}

void goToPage(TFrmPagelark &w, int index)
{
    w.pageTurner().goToPage(index);
}

void selectPageRow(TFrmPagelark &w, int row)
{
    w.pageTurner().selectRow(row);
}

void relayout(TFrmPagelark &w)
{
    w.relayout();
}

int autoScrollInterval(const TFrmPagelark &w)
{
    return w.autoScroller().interval();
}

void tickAutoScroll(TFrmPagelark &w)
{
    // Calls the tick directly, so a test needn't wait for the interval to pass.
    w.autoScroller().tick();
    settle(w);
}

bool isSavingPictures(const TFrmPagelark &w)
{
    return w.isSavingPictures();
}

NavigationController &navigation(TFrmPagelark &w)
{
    return w.navigation();
}

const BookmarkList &bookmarkList(const TFrmPagelark &w)
{
    return w.bookmarks();
}

PageScript &pageScript(TFrmPagelark &w)
{
    return w.scriptCommand().pageScript();
}

QString positionText(int n, int rows, qint64 chars, const QLocale &locale)
{
    return TFrmPagelark::positionText(n, rows, chars, locale);
}

void setSliderQuietly(TFrmPagelark &w, const QString &sliderName, int value)
{
    w.setSliderQuietly(child<QSlider>(w, sliderName), value);
}

} // namespace ReaderAccess

namespace ReaderFixture {

QByteArray bookOfPages(int pages, const QByteArray &tag)
{
    QByteArray text;
    for (int i = 0; i < pages * 40; ++i)
        text += tag + ' ' + QByteArray::number(i) + "\r\n";
    return text;
}

namespace {
// The window speaks through a fake engine in every widget test: no sound, utterances end on demand.
void speakSilently()
{
    SpeechEngines::setFactory([](QObject *parent) { return new FakeSpeechEngine(parent); });
}
} // namespace

void initGuiTestCase()
{
    prepareGuiTestApplication();
    speakSilently();
    // Numbers in captions are written the English way unless a test picks another locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void cleanupGuiTest()
{
    // Hooks set by a test may capture its locals, so they are emptied before the next test runs.
    // Speech goes back to the fake engine instead of to an empty factory.
    ModalDialogs::setHook({});
    MessageBoxes::setHandler({});
    StepTrace::setObserver({});
    speakSilently();
}

Reader::Reader(Start start, bool withAssets, const Prepare &prepare) : home(withAssets)
{
    // Set before the window exists, so layouts during start-up count too; a test that wants only
    // later ones compares with the count it read beforehand.
    StepTrace::setObserver([this](const QString &step) {
        if (step == QStringLiteral("Relayout"))
            ++relayouts;
    });
    if (prepare)
        prepare(home);
    // The parameter start hides the method of that name, hence this->.
    if (start == Start::Now)
        this->start();
}

Reader::~Reader()
{
    // The close stores what the window keeps; a test's message recorder may be gone by now.
    if (m_window) {
        // Answering Ok at once keeps a message box raised while the window goes from waiting for a
        // user.
        MessageBoxes::setHandler([](const MessageBoxes::Request &) { return MessageBoxes::Answer::Ok; });
        m_window.reset();
        MessageBoxes::setHandler({});
    }
    // The observer captures this, so it must not outlive the object.
    StepTrace::setObserver({});
}

TFrmPagelark &Reader::create()
{
    // Without this the new window would be built while the old one still lived over the same
    // folder, as the assignment below frees the old one only afterwards.
    if (m_window)
        close();
    m_window = std::make_unique<TFrmPagelark>();
    return *m_window;
}

TFrmPagelark &Reader::start(QSize size)
{
    create();
    m_window->resize(size);
    m_window->show();
    // Showing is asynchronous, so tests that depend on the window being on screen need this wait.
    // A timeout ends the whole test program.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("window not exposed");
    return *m_window;
}

void Reader::close()
{
    // Needs a started window. close() sends the close event, which destroying the window alone
    // would not.
    m_window->close();
    m_window.reset();
}

TFrmPagelark &Reader::window()
{
    if (!m_window)
        qFatal("the reader has not started");
    return *m_window;
}

PageView *Reader::view()
{
    return ReaderAccess::pageView(window());
}

QString Reader::file(const QString &name, const QByteArray &bytes)
{
    return TestFiles::writeFile(home.file(name), bytes);
}

QString Reader::book(const QString &name, const QByteArray &bytes)
{
    return TestFiles::write(books, name, bytes);
}

QByteArray Reader::stored(const QString &name) const
{
    return TestFiles::read(home.file(name));
}

} // namespace ReaderFixture
