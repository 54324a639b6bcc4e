#pragma once

#include "DialogTestSupport.h"
#include "TestFiles.h"
#include "history/HistoryList.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "window/TFrmPagelark.h"
#include "script/PageScript.h"
#include "settings/Options.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"
#include "text/PageModel.h"

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class BookmarkList;
class FileListController;
class NavigationController;
class HistoryList;
class QLocale;
class PageListModel;
class PageModel;
class PageScript;
class PageView;
struct TextFont;
struct PageSheet;

// The one way tests reach the reader window beyond its QWidget API, its object names and its few
// start-up calls: everything else a test needs of the window goes through these functions.
namespace ReaderAccess {

template <typename T> T *child(const QObject &window, const QString &objectName)
{
    return DialogTestSupport::child<T>(window, objectName.toUtf8().constData());
}
// Triggers the window's action of that object name.
void trigger(QObject &window, const QString &actionName);

bool openBook(TFrmPagelark &w, const QString &path, bool noLocate = false);
// Waits for the open a command started and gives its signals now (the open runs on its own
// thread); gives how the last open ended.
ReaderSession::OpenResult settle(TFrmPagelark &w);
bool reopenBook(TFrmPagelark &w);
int currentPage(const TFrmPagelark &w); // 1-based, 0 when none
// Forces the current page, to reach the states the re-layout must survive (none, beyond the book).
void forceCurrentPage(TFrmPagelark &w, int page);
QString bookId(const TFrmPagelark &w); // digest of the open book, empty when none
QString openBookPath(const TFrmPagelark &w);
QString loadedMark(const TFrmPagelark &w);
qint64 totalChars(const TFrmPagelark &w);
PageModel &pages(TFrmPagelark &w);
bool isOpening(const TFrmPagelark &w);
PageView *pageView(TFrmPagelark &w);
PageListModel *pageListModel(TFrmPagelark &w);
TextFont &textFont(TFrmPagelark &w);
PageSheet &pageMsg(TFrmPagelark &w);
// The settings in force, as they would be saved.
Options options(const TFrmPagelark &w);
// Puts a changed value in force.
void changeOptions(TFrmPagelark &w, const std::function<void(Options &)> &change);
HistoryList &fileHistory(TFrmPagelark &w);
HistoryList &folderHistory(TFrmPagelark &w);
// Records a path as opening a book or a folder records it: trimmed to the settings, in the menu.
void addFileHistory(TFrmPagelark &w, const QString &path);
void addFolderHistory(TFrmPagelark &w, const QString &path);
void openFolder(TFrmPagelark &w, const QString &folder);
void addFiles(TFrmPagelark &w, const QStringList &paths);
FileListController &fileList(TFrmPagelark &w);
void goToPage(TFrmPagelark &w, int index);
void selectPageRow(TFrmPagelark &w, int row);
void relayout(TFrmPagelark &w);
// The auto-scroll interval in force in milliseconds: the stored speed, which may lie outside the
// speed slider's range (0 or less never ticks).
int autoScrollInterval(const TFrmPagelark &w);
// One tick of the auto-scroll timer.
void tickAutoScroll(TFrmPagelark &w);
bool isSavingPictures(const TFrmPagelark &w);
// Chapters, search and go-to: what they found lives in the controller, not in a widget.
NavigationController &navigation(TFrmPagelark &w);
// The open book's bookmarks, as both bookmark menus, the page list and the pages show them.
const BookmarkList &bookmarkList(const TFrmPagelark &w);
// The script conversion of the pages: which pages it converted, and its converter (a seam).
PageScript &pageScript(TFrmPagelark &w);
// The position text of the status bar for page n (1-based) of `rows` pages and `chars` characters.
QString positionText(int n, int rows, qint64 chars, const QLocale &locale);
// Moves a tool-bar slider as the window's own code does when it shows a loaded value: the
// slider's label follows, no command runs.
void setSliderQuietly(TFrmPagelark &w, const QString &sliderName, int value);

} // namespace ReaderAccess

namespace ReaderFixture {

// A code page 936 book of exactly `pages` pages of 40 short lines each; page k begins at source
// line 40 k.
QByteArray bookOfPages(int pages, const QByteArray &tag = "line");

// The steps every widget test shares: before the first test (fonts, an English locale) and after
// each one (the message-box, dialog and step-trace seams put back).
void initGuiTestCase();
void cleanupGuiTest();

// A temporary program folder, a folder of books, and the reader window over them, 1000 x 700,
// shown and exposed; it can be closed and started again. Counts the Relayout runs while it lives.
class Reader
{
public:
    enum class Start { Now, Later };
    using Prepare = std::function<void(TestFiles::TempAppHome &)>;

    // prepare runs before the window starts, to lay down the settings and histories it reads.
    explicit Reader(Start start = Start::Now, bool withAssets = true, const Prepare &prepare = {});
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // A new window over the program folder, not yet shown (the one open is closed first).
    TFrmPagelark &create();
    // A new window over the program folder, sized, shown and exposed.
    TFrmPagelark &start(QSize size = QSize(1000, 700));
    // Closes the window as the user does (it stores what it keeps) and lets it go.
    void close();
    TFrmPagelark &window();
    bool started() const
    {
        return bool(m_window);
    }
    PageView *view();

    // Writes bytes to name in the program folder and gives the full path.
    QString file(const QString &name, const QByteArray &bytes);
    // Writes bytes to name in the folder of books and gives the full path.
    QString book(const QString &name, const QByteArray &bytes);
    // The bytes of a file of the program folder (empty when missing).
    QByteArray stored(const QString &name) const;

    TestFiles::TempAppHome home;
    QTemporaryDir books;
    int relayouts = 0;

private:
    std::unique_ptr<TFrmPagelark> m_window;
};

} // namespace ReaderFixture
