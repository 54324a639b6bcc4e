#include "ReaderFixture.h"

#include "GuiTestSupport.h"
#include "library/FileListController.h"
#include "navigation/NavigationController.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/StepTrace.h"
#include "platform/WinColor.h"
#include "reader/NightPaper.h"
#include "reader/PageView.h"

#include <QAction>
#include <QSlider>
#include <QTest>

namespace ReaderAccess {

void trigger(QObject &window, const QString &actionName)
{
    child<QAction>(window, actionName)->trigger();
}

bool openBook(TFrmPagelark &w, const QString &path, bool noLocate)
{
    return w.OpenBook(path, noLocate);
}

bool reopenBook(TFrmPagelark &w)
{
    return w.ReopenBook();
}

int currentPage(const TFrmPagelark &w)
{
    return w.CurrentPage;
}

void forceCurrentPage(TFrmPagelark &w, int page)
{
    w.CurrentPage = page;
}

QString bookId(const TFrmPagelark &w)
{
    return w.BookId;
}

QString openBookPath(const TFrmPagelark &w)
{
    return w.openBookPath();
}

QString loadedMark(const TFrmPagelark &w)
{
    return w.LoadedMark;
}

qint64 totalChars(const TFrmPagelark &w)
{
    return w.TotalChars;
}

PageModel &pages(TFrmPagelark &w)
{
    return w.pages();
}

bool isOpening(const TFrmPagelark &w)
{
    return w.isOpening();
}

PageView *pageView(TFrmPagelark &w)
{
    return w.ScrollBoxPages;
}

PageListModel *pageListModel(TFrmPagelark &w)
{
    return w.pageListModel();
}

TLineFont &textFont(TFrmPagelark &w)
{
    return w.LineFonts[1];
}

TPagePublicMsg &pageMsg(TFrmPagelark &w)
{
    return w.PageMsg;
}

Options options(const TFrmPagelark &w)
{
    const TLineFont &font = w.LineFonts[1];
    Options o;
    o.HisFileCount = w.HisFileCount;
    o.HisFolderCount = w.HisFolderCount;
    o.ClearFileHis = w.ClearFileHis;
    o.ClearFolderHis = w.ClearFolderHis;
    o.AutoLocation = w.AutoLocation;
    o.AutoOpenNext = w.AutoOpenNext;
    o.SmoothFont = w.SmoothFont;
    o.ShowMarkInPage = w.ShowMarkInPage;
    o.ViewColor = int(colorToInt(w.ScrollBoxPages->viewColor()));
    o.PageColor = w.PageMsg.PageColor;
    o.UseBg = w.PageMsg.UseBg;
    o.BgFile = w.PageMsg.BgFile;
    o.LineSpacing = w.PageMsg.LineSpacing;
    o.ScrollSpeed = w.TrackBarSpeed->value() + 500;
    o.FontName = font.Name;
    o.FontSize = font.Size;
    o.FontColor = font.Color;
    o.Bold = font.Bold;
    o.Italic = font.Italic;
    o.Underline = font.Underline;
    o.StrikeOut = font.StrikeOut;
    const_cast<TFrmPagelark &>(w).nightPaper().keepDayColours(o);
    return o;
}

void changeOptions(TFrmPagelark &w, const std::function<void(Options &)> &change)
{
    const Options before = options(w);
    Options o = before;
    change(o);
    TLineFont &font = w.LineFonts[1];
    w.HisFileCount = o.HisFileCount;
    w.HisFolderCount = o.HisFolderCount;
    w.ClearFileHis = o.ClearFileHis;
    w.ClearFolderHis = o.ClearFolderHis;
    w.AutoLocation = o.AutoLocation;
    w.AutoOpenNext = o.AutoOpenNext;
    w.SmoothFont = o.SmoothFont;
    w.ShowMarkInPage = o.ShowMarkInPage;
    if (o.ViewColor != before.ViewColor)
        w.ScrollBoxPages->setViewColor(colorFromInt(o.ViewColor));
    if (o.PageColor != before.PageColor)
        w.PageMsg.PageColor = o.PageColor;
    w.PageMsg.UseBg = o.UseBg;
    w.PageMsg.BgFile = o.BgFile;
    w.PageMsg.LineSpacing = o.LineSpacing;
    if (o.ScrollSpeed != before.ScrollSpeed)
        w.setTimerScrollInterval(o.ScrollSpeed);
    font.Name = o.FontName;
    font.Size = o.FontSize;
    if (o.FontColor != before.FontColor)
        font.Color = o.FontColor;
    font.Bold = o.Bold;
    font.Italic = o.Italic;
    font.Underline = o.Underline;
    font.StrikeOut = o.StrikeOut;
}

HistoryList &fileHistory(TFrmPagelark &w)
{
    return w.FileHistory;
}

HistoryList &folderHistory(TFrmPagelark &w)
{
    return w.FolderHistory;
}

void addFileHistory(TFrmPagelark &w, const QString &path)
{
    w.AddFileHistory(path);
}

void addFolderHistory(TFrmPagelark &w, const QString &path)
{
    w.AddFolderHistory(path);
}

void openFolder(TFrmPagelark &w, const QString &folder)
{
    w.fileList().OpenFolder(folder);
}

void addFiles(TFrmPagelark &w, const QStringList &paths)
{
    w.fileList().AddFiles(paths);
}

FileListController &fileList(TFrmPagelark &w)
{
    return w.fileList();
}

void goToPage(TFrmPagelark &w, int index)
{
    w.GoToPage(index);
}

void selectPageRow(TFrmPagelark &w, int row)
{
    w.selectPageRow(row);
}

void relayout(TFrmPagelark &w)
{
    w.Relayout();
}

int autoScrollInterval(const TFrmPagelark &w)
{
    return w.timerScrollInterval();
}

void tickAutoScroll(TFrmPagelark &w)
{
    w.TimerScrollTimer();
}

bool isSavingPictures(const TFrmPagelark &w)
{
    return w.isSavingPictures();
}

NavigationController &navigation(TFrmPagelark &w)
{
    return w.navigation();
}

PageScript &pageScript(TFrmPagelark &w)
{
    return w.pageScript();
}

QString positionText(int n, int rows, qint64 chars, const QLocale &locale)
{
    return TFrmPagelark::positionText(n, rows, chars, locale);
}

void setSliderQuietly(TFrmPagelark &w, const QString &sliderName, int value)
{
    int &guard = sliderName == QStringLiteral("TrackBarFontSize") ? w.TrackBarFontSizeTag
                 : sliderName == QStringLiteral("TrackBarHJJ")    ? w.TrackBarHJJTag
                                                                  : w.TrackBarSpeedTag;
    guard = -1;
    child<QSlider>(w, sliderName)->setValue(value);
    guard = 0;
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

void initGuiTestCase()
{
    prepareGuiTestApplication();
}

void cleanupGuiTest()
{
    ModalDialogs::setHook({});
    MessageBoxes::setHandler({});
    StepTrace::setObserver({});
}

Reader::Reader(Start start, bool withAssets, const Prepare &prepare) : home(withAssets)
{
    StepTrace::setObserver([this](const QString &step) {
        if (step == QStringLiteral("Relayout"))
            ++relayouts;
    });
    if (prepare)
        prepare(home);
    if (start == Start::Now)
        this->start();
}

Reader::~Reader()
{
    // The close stores what the window keeps; a test's message recorder may be gone by now.
    if (m_window) {
        MessageBoxes::setHandler([](const MessageBoxes::Request &) { return MessageBoxes::Answer::Ok; });
        m_window.reset();
        MessageBoxes::setHandler({});
    }
    StepTrace::setObserver({});
}

TFrmPagelark &Reader::create()
{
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
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("window not exposed");
    return *m_window;
}

void Reader::close()
{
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
