/*
 * Checks that the reader's window comes back as it was left: book, page, folder list, side panel,
 * full screen, geometry and night colours, and that wheel scrolling and toolbar labels fit the
 * desktop. The restart tests open a window, act on it, close it, and then read Options.ini or open
 * the next window over the same program folder. Closing comes first because the stored values are
 * read from disk afterwards. The book opens after the window is shown, so checks on it retry until
 * they hold, while checks that nothing happens wait a short fixed time first.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "library/FileListController.h"
#include "platform/AppPaths.h"
#include "platform/FileKey.h"
#include "platform/ModalDialogs.h"
#include "platform/NativePath.h"
#include "platform/WinColor.h"
#include "reader/NightPaper.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "records/BookRecords.h"
#include "settings/IniFile.h"
#include "text/FileDigest.h"
#include "window/OptionsDialog.h"
#include "window/TFrmPagelark.h"
#include "window/WindowRoom.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace ReaderAccess;

namespace {

// Windows started one after another over the same program folder, as a reader restarts.
struct Restarts : ReaderFixture::Reader
{
    // No window is made here; a test calls start() or create() itself. That leaves time to write
    // books or move the program folder before the first window reads anything.
    Restarts() : Reader(Start::Later) {}
    QString book(const QString &name, int pages)
    {
        // The name is passed on in Latin-1, so a book made through this helper should have a name
        // within that set; other characters would be lost from the bytes handed over.
        return Reader::book(name, ReaderFixture::bookOfPages(pages, name.toLatin1()));
    }
    QByteArray stored(const char *section, const char *key) const
    {
        // The file is opened anew on every call, so this reads what a closed window left on disk.
        // A key that is absent gives "<missing>", which keeps it apart from a key stored with an
        // empty value.
        return IniFile(home.file(QStringLiteral("Options.ini"))).readValue(section, key).value_or("<missing>");
    }
};

// The paths come from rowPath and not from the visible text, in the order shown, so one comparison
// checks both which books are listed and how they are sorted.
QStringList fileRows(const TFrmPagelark &w)
{
    QStringList out;
    for (int i = 0; i < child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(); ++i)
        out << FileListController::rowPath(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItem(i));
    return out;
}

// Looks the action up by object name, so the tests do not depend on the menu captions.
QAction *action(TFrmPagelark &w, const char *name)
{
    return child<QAction>(w, QLatin1StringView(name));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row.
class ReadingComfortTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    // Qt Test calls this after each test function, and after each data row, also when a check
    // failed and left the function early.
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    void lastBookComesBackAtItsPlaceWithItsFolder()
    {
        Restarts r;
        const QString a = r.book(QStringLiteral("a.txt"), 2);
        const QString b = r.book(QStringLiteral("b.txt"), 60);
        const QString c = r.book(QStringLiteral("c.txt"), 3);
        // This file has a page of text but not the .txt ending, and the list expected after the
        // restart leaves it out: a, b and c are the three rows.
        r.book(QStringLiteral("notes.dat"), 1);
        {
            // The reference lives in a block of its own because the window behind it ends with
            // r.close(), and the next start hands out another one.
            TFrmPagelark &w = r.start();
            QVERIFY(openBook(w, b, false));
            // goToPage takes an index from 0 while currentPage counts from 1, so index 40 is page
            // 41.
            goToPage(w, 40);
            QTRY_COMPARE(currentPage(w), 41);
            r.close();
        }
        // The test has not touched this option yet, so "1" shows that it is on by default and is
        // written at the close.
        QCOMPARE(r.stored("VIEWER", "ReopenLastBook"), QByteArray("1"));
        {
            MessageBoxRecorder boxes;
            TFrmPagelark &w = r.start();
            // Reopening goes on after start() returns, so the path and the page are polled. The
            // page is checked second, because it means something only once the right book is open.
            QTRY_COMPARE(openBookPath(w), b);
            QTRY_COMPARE(currentPage(w), 41);
            QCOMPARE(fileRows(w), (QStringList{a, b, c}));
            QCOMPARE(
                FileListController::rowPath(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->currentItem()),
                b);
            QVERIFY(boxes.requests.isEmpty());
            // The option, off in the options dialog, is stored when the dialog closes with OK.
            QString caption;
            // Both flags start false, so a hook that never ran would fail the checks below instead
            // of passing them.
            bool shownOn = false;
            bool onReaderTab = false;
            // The hook gets the dialog in place of a user, and its return value serves as the
            // dialog's result. Findings are kept in locals because QCOMPARE leaves by a plain
            // return, which does not fit a lambda that returns int.
            ModalDialogs::setHook([&](QDialog &d) {
                auto &dialog = static_cast<OptionsDialog &>(d);
                dialog.show();
                caption = DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->text();
                shownOn = DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->isChecked();
                onReaderTab = DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->parentWidget() ==
                              DialogTestSupport::child<QWidget>(dialog, "TabSheet3");
                DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->setChecked(false);
                DialogTestSupport::button(dialog, "RzButton1")->click();
                return dialog.result();
            });
            trigger(w, QStringLiteral("M_Options"));
            // The hook refers to locals of this block. It is taken off before the checks, since a
            // failing check returns at once and would leave it set.
            ModalDialogs::setHook({});
            QCOMPARE(caption, QStringLiteral("启动时打开上次阅读的书"));
            QVERIFY(shownOn);
            QVERIFY(onReaderTab);
            // Read while the window is still open: the option reaches the file with OK and does
            // not wait for the window's close.
            QCOMPARE(r.stored("VIEWER", "ReopenLastBook"), QByteArray("0"));
            r.close();
        }
        {
            TFrmPagelark &w = r.start();
            // There is no event to wait for when nothing should open, so a late reopen gets 50 ms
            // to show itself before the empty state is checked.
            QTest::qWait(50);
            QCOMPARE(openBookPath(w), QString());
            QCOMPARE(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(), 0);
            QCOMPARE(pages(w).pageCount(), 0);
            r.close();
        }
    }

    // A book named in GBK (a Chinese Windows archive) is found again by its bytes.
    void lastBookNamedInGbkComesBackAtItsPlace()
    {
        Restarts r;
        // The name bytes are not valid UTF-8, so they are joined to the encoded folder path as raw
        // bytes and never pass through a QString on the way to the disk.
        const QByteArray native = QFile::encodeName(r.books.path()) + "/\xb5\xda\xd2\xbb\xd5\xc2.txt";
        const QByteArray bytes = ReaderFixture::bookOfPages(60, "gbk");
        // The system call takes the bytes as they are. The file has to exist under exactly this
        // name for the test to mean anything, hence the checks on the descriptor and on the full
        // length written.
        const int fd = ::open(native.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        const QString other = r.book(QStringLiteral("a.txt"), 2);
        // The window is given the decoded form, and the same form is expected back after the
        // restart, so decoding must keep enough to reach the original bytes again.
        const QString path = NativePath::decode(native);
        {
            TFrmPagelark &w = r.start();
            QVERIFY(openBook(w, path, false));
            goToPage(w, 49);
            QTRY_COMPARE(currentPage(w), 50);
            r.close();
        }
        TFrmPagelark &w = r.start();
        QTRY_COMPARE(openBookPath(w), path);
        QTRY_COMPARE(currentPage(w), 50);
        // Two rows, the plain name and the GBK one: the folder listing must not drop a file
        // because of its name.
        QCOMPARE(fileRows(w).size(), 2);
        QVERIFY(fileRows(w).contains(other));
        QCOMPARE(FileListController::rowPath(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->currentItem()),
                 path);
        ::unlink(native.constData());
    }

    // The window is on the screen before a book's open starts, whether the last book comes back or
    // a book is given at start: a large book's open would otherwise keep it from showing at all.
    void theWindowShowsBeforeTheBookOpens()
    {
        // The first pass relies on the stored last book; the second turns the reopening off and
        // hands the same book over as a start argument would.
        for (const bool given : {false, true}) {
            Restarts r;
            const QString b = r.book(QStringLiteral("b.txt"), 30);
            {
                TFrmPagelark &w = r.start();
                QVERIFY(openBook(w, b, false));
                r.close();
            }
            // create() leaves the window unshown, so the signal can be connected before anything
            // can open. With start() the open might already have begun.
            TFrmPagelark &w = r.create();
            int opens = 0;
            bool exposedAtOpen = false;
            QString statusAtOpen;
            QObject::connect(&w.session(), &ReaderSession::openStarted, &w, [&] {
                ++opens;
                // windowHandle() is null until the native window exists, so it is tested before
                // isExposed() is asked.
                exposedAtOpen = w.windowHandle() && w.windowHandle()->isExposed();
                // The message is read inside the signal, so the text must already be in the status
                // bar when the open is announced, not after it.
                statusAtOpen = w.statusBar()->currentMessage();
            });
            if (given)
                w.skipReopenAtStart();
            // skipReopenAtStart comes before this call and openPathsOnceShown after it. In the
            // second pass the given path is therefore the one that should account for the open
            // counted below.
            w.showAtStart();
            if (given)
                w.openPathsOnceShown({b});
            QTRY_COMPARE(openBookPath(w), b);
            // One open in either pass: a book that was reopened and also given would count twice.
            QCOMPARE(opens, 1);
            QVERIFY2(exposedAtOpen, given ? "given at start" : "the last book");
            QVERIFY(statusAtOpen.startsWith(QStringLiteral("正在打开 b.txt")));
            r.close();
        }
    }

    // The last book comes back at its page, found by its file before its digest is made: the
    // first page the window takes is the stored one, never page 1 before it.
    void lastBookComesBackAtItsPageFoundByItsFile()
    {
        Restarts r;
        const QString b = r.book(QStringLiteral("b.txt"), 400);
        {
            TFrmPagelark &w = r.start();
            QVERIFY(openBook(w, b, false));
            goToPage(w, 299);
            QTRY_COMPARE(currentPage(w), 300);
            r.close();
        }
        const QString digest = fileDigest(b);
        // The first run must have stored the digest under the file's key. This lookup is what lets
        // the next start find the page without reading the whole book first.
        QCOMPARE(BookRecords(r.home.file(QStringLiteral("Data"))).knownDigest(FileKey::of(b)), digest);
        TFrmPagelark &w = r.create();
        QList<int> pagesTaken;
        // Connected before the window is shown, so the first page change is caught as well. The
        // signal's second argument is the current page, counted from 1.
        QObject::connect(&w.session(), &ReaderSession::currentPageChanged, &w,
                         [&](int, int current) { pagesTaken << current; });
        w.showAtStart();
        QTRY_COMPARE(openBookPath(w), b);
        QTRY_COMPARE(currentPage(w), 300);
        QCOMPARE(w.session().digest(), digest);
        // value(0) gives 0 for an empty list, so a missing signal fails this check and does not
        // read past the end. Waiting for page 300 alone would not notice a jump by way of page 1.
        QCOMPARE(pagesTaken.value(0), 300);
        QVERIFY(!pagesTaken.contains(1));
        r.close();
    }

    void missingLastBookOpensNothingAndIsNamedInTheStatusBar()
    {
        Restarts r;
        const QString b = r.book(QStringLiteral("b.txt"), 3);
        {
            TFrmPagelark &w = r.start();
            QVERIFY(openBook(w, b, false));
            r.close();
        }
        // Removed after the close, so the stored last book now names a file that is gone.
        QVERIFY(QFile::remove(b));
        MessageBoxRecorder boxes;
        TFrmPagelark &w = r.start();
        QTest::qWait(50);
        QCOMPARE(openBookPath(w), QString());
        // The folder still exists, but it is not listed either: a missing book brings nothing of
        // its surroundings back.
        QCOMPARE(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(), 0);
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("上次阅读的书不存在：") + b);
        // The history keeps the entry, so the book can be reached again from there if the file
        // returns.
        QCOMPARE(fileHistory(w).entries(), QStringList{b});
    }

    // A program folder that cannot keep anything is said once, when the window first shows: at the
    // close it would be too late to keep the reader's bookmarks.
    void aHomeThatCannotBeWrittenIsSaidAtStart()
    {
        Restarts r;
        // A plain file takes the place of a parent folder. Nothing can be created below it,
        // whatever the user's rights, and the system reports ENOTDIR, which the expected message
        // repeats.
        const QString file = r.book(QStringLiteral("plain"), 1);
        qputenv("PAGELARK_HOME", QFile::encodeName(file + QStringLiteral("/home")));
        // The variable is set before this call and the call comes before r.start(), so the window
        // finds the unusable folder from its first moment.
        AppPaths::initAppPath();
        MessageBoxRecorder boxes;
        // The answer is queued before the start because the box appears while the window is being
        // shown.
        boxes.queueAnswer(MessageBoxes::Answer::Ok);
        r.start();
        QTRY_COMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("无法写入数据文件夹，书签、阅读位置和设置将不能保存：") + file +
                                             QStringLiteral("/home ") + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Error);
        // Another short wait before counting again: one box must stay one box.
        QTest::qWait(50);
        QCOMPARE(boxes.requests.size(), 1);
        // Points the program folder back at the fixture's own, so the rest of the test's teardown
        // does not work on the unusable path.
        AppPaths::setAppPath(r.home.path());
    }

    void sidePanelAndFullScreenToggleAndAreRemembered()
    {
        Restarts r;
        {
            // A fixed size makes the page view's width comparable before and after the panel is
            // hidden.
            TFrmPagelark &w = r.start(QSize(1024, 700));
            QAction *side = action(w, "M_SidePanel");
            QAction *full = action(w, "M_FullScreen");
            QCOMPARE(side->shortcut(), QKeySequence(Qt::Key_F9));
            QCOMPARE(full->shortcut(), QKeySequence(Qt::Key_F11));
            // Behind a separator, after the menu's own items.
            const QList<QAction *> items = child<QMenu>(w, QStringLiteral("M_Option"))->actions();
            const qsizetype at = items.indexOf(side);
            QVERIFY(at > items.indexOf(child<QAction>(w, QStringLiteral("M_Options"))));
            QVERIFY(items.at(at - 1)->isSeparator());
            QVERIFY(items.indexOf(full) > at);

            const int viewWidth = pageView(w)->width();
            side->trigger();
            QVERIFY(child<QSplitter>(w, QStringLiteral("Splitter1"))->isHidden());
            // Hiding takes effect at once, but the layout hands the freed width over later, so the
            // width is polled. More than 200 pixels must go to the page, not just a splitter
            // handle's worth.
            QTRY_VERIFY(pageView(w)->width() > viewWidth + 200);
            QVERIFY(!side->isChecked());
            side->trigger();
            QVERIFY(child<QSplitter>(w, QStringLiteral("Splitter1"))->isVisible());
            QTRY_COMPARE(pageView(w)->width(), viewWidth);
            // A third toggle leaves the panel hidden for the close, so "0" is what has to be
            // stored.
            side->trigger();

            full->trigger();
            QTRY_VERIFY(w.isFullScreen());
            QVERIFY(full->isChecked());
            full->trigger();
            QTRY_VERIFY(!w.isFullScreen());
            // Full screen is entered, left and entered again: both directions are checked, and the
            // window closes in the state that must be remembered.
            full->trigger();
            QTRY_VERIFY(w.isFullScreen());
            r.close();
        }
        QCOMPARE(r.stored("WINDOW", "SidePanel"), QByteArray("0"));
        QCOMPARE(r.stored("WINDOW", "FullScreen"), QByteArray("1"));
        {
            // The hidden panel is checked before the window is shown, so it cannot flash up at the
            // start. Full screen is checked after showing, because the window system grants it
            // then.
            TFrmPagelark &w = r.create();
            QVERIFY(child<QSplitter>(w, QStringLiteral("Splitter1"))->isHidden());
            w.showAtStart();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_VERIFY(w.isFullScreen());
            QVERIFY(!action(w, "M_SidePanel")->isChecked());
            QVERIFY(action(w, "M_FullScreen")->isChecked());
            r.close();
        }
    }

    void firstStartIsMaximisedThenTheWindowKeepsItsPlace()
    {
        Restarts r;
        {
            r.create();
            // The program folder has no stored geometry yet, which is the case that opens
            // maximised.
            r.window().showAtStart();
            QVERIFY(QTest::qWaitForWindowExposed(&r.window()));
            QTRY_VERIFY(r.window().isMaximized());
            // The window has to leave the maximised state before it is given a geometry, and each
            // step is awaited because the window system may answer late.
            r.window().showNormal();
            QTRY_VERIFY(!r.window().isMaximized());
            r.window().setGeometry(QRect(30, 40, 760, 560));
            QTRY_COMPARE(r.window().geometry(), QRect(30, 40, 760, 560));
            // QSplitter spreads sizes that do not add up to its own length in proportion. The two
            // numbers must therefore suit a window 760 wide, or 300 would not come out as 300.
            child<QSplitter>(r.window(), QStringLiteral("RzSplitter1"))->setSizes({300, 452});
            child<QSplitter>(r.window(), QStringLiteral("Splitter1"))->setSizes({200, 290});
            QTRY_COMPARE(child<QSplitter>(r.window(), QStringLiteral("RzSplitter1"))->sizes().value(0), 300);
            r.close();
        }
        // The expected text of each key after the close. Left to Height repeat the rectangle set
        // above, 300 and 200 are the first splitter sizes, and the last two are states the test
        // never changed.
        const std::pair<const char *, QByteArray> keys[] = {
            {"Left", "30"},     {"Top", "40"},       {"Width", "760"},          {"Height", "560"},
            {"Maximized", "0"}, {"FullScreen", "0"}, {"SidePanelWidth", "300"}, {"FileListHeight", "200"},
            {"SidePanel", "1"}, {"NightPaper", "0"},
        };
        for (const auto &[key, value] : keys)
            QCOMPARE(r.stored("WINDOW", key), value);
        {
            TFrmPagelark &w = r.create();
            w.showAtStart();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // A stored "0" for Maximized now wins over the first-start rule.
            QVERIFY(!w.isMaximized());
            QCOMPARE(w.geometry(), QRect(30, 40, 760, 560));
            QTRY_COMPARE(child<QSplitter>(w, QStringLiteral("RzSplitter1"))->sizes().value(0), 300);
            QCOMPARE(child<QSplitter>(w, QStringLiteral("Splitter1"))->sizes().value(0), 200);
            // Hidden, the panel keeps its width for the next start.
            action(w, "M_SidePanel")->trigger();
            r.close();
        }
        QCOMPARE(r.stored("WINDOW", "SidePanelWidth"), QByteArray("300"));
        QCOMPARE(r.stored("WINDOW", "SidePanel"), QByteArray("0"));
    }

    void pageFitsA1024By700Window()
    {
        ReaderFixture::Reader r;
        r.window().resize(1024, 700);
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), ReaderFixture::bookOfPages(3)), false));
        PageView *view = pageView(r.window());
        // QRect::right() is the last pixel inside, so being less than the width means the whole
        // page fits: a page at left 10 and 900 wide ends at 909 and needs a view of at least 910.
        QTRY_VERIFY(view->surfaceRect(0).right() < view->viewport()->width());
        QVERIFY(view->surfaceRect(0).left() >= 0);
        // The page list's first-line column takes the width the page-number column leaves.
        QTableView *pages = child<QTableView>(r.window(), QStringLiteral("RzListViewPages"));
        // The two columns fill the list exactly, with neither a gap nor sideways scrolling. The
        // widths settle after the resize, hence the retry.
        QTRY_COMPARE(pages->columnWidth(0) + pages->columnWidth(1), pages->viewport()->width());
        QVERIFY(pages->columnWidth(1) > 166);
    }

    void nightPaperSwitchesColoursAndKeepsTheDayOnes()
    {
        Restarts r;
        {
            TFrmPagelark &w = r.start();
            QVERIFY(openBook(w, r.book(QStringLiteral("b.txt"), 3), false));
            QAction *night = action(w, "M_NightPaper");
            QCOMPARE(night->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
            QVERIFY(child<QMenu>(w, QStringLiteral("M_Option"))->actions().indexOf(night) >
                    child<QMenu>(w, QStringLiteral("M_Option"))->actions().indexOf(action(w, "M_SidePanel")));
            night->trigger();
            QVERIFY(night->isChecked());
            // Night mode replaces the working values that the page is drawn from, not just the
            // look of the menu item. What goes to the file is checked after the close.
            QCOMPARE(pageMsg(w).PageColor, NightPaper::kPaper);
            QCOMPARE(textFont(w).Color, NightPaper::kText);
            QCOMPARE(pageView(w)->viewColor(), colorFromInt(NightPaper::kView));
            // The rule under the header, drawn on the screen in the text colour.
            QTRY_VERIFY(pageView(w)->viewport()->isVisible());
            // The pixels are read from a picture of the viewport, so this tests what is painted
            // and not what is stored. The text colour is expected 82 pixels below the page's top
            // and bare paper two pixels further down.
            const QImage shot = pageView(w)->viewport()->grab().toImage();
            const QRect page = pageView(w)->surfaceRect(0);
            QCOMPARE(QColor(shot.pixel(page.left() + 200, page.top() + 82)), colorFromInt(NightPaper::kText));
            QCOMPARE(QColor(shot.pixel(page.left() + 200, page.top() + 84)), colorFromInt(NightPaper::kPaper));
            r.close();
        }
        // The day colours stay what they were; the night set is remembered.
        QCOMPARE(r.stored("PAGE", "Color"), QByteArray("16777215"));
        QCOMPARE(r.stored("TEXTFONT", "Color"), QByteArray("0"));
        QCOMPARE(r.stored("VIEWER", "Color"), QByteArray("10329501"));
        QCOMPARE(r.stored("WINDOW", "NightPaper"), QByteArray("1"));
        {
            TFrmPagelark &w = r.start();
            QCOMPARE(pageMsg(w).PageColor, NightPaper::kPaper);
            QVERIFY(action(w, "M_NightPaper")->isChecked());
            action(w, "M_NightPaper")->trigger();
            QCOMPARE(pageMsg(w).PageColor, 16777215);
            QCOMPARE(textFont(w).Color, 0);
            QCOMPARE(pageView(w)->viewColor(), colorFromInt(10329501));
            // A colour set at night is the reader's: it stays after the night.
            action(w, "M_NightPaper")->trigger();
            // A colour changed at night must reach the day set too. After the switch back the view
            // has the new colour, while the page colour that was not touched returns to white.
            changeOptions(w, [](Options &o) { o.ViewColor = int(colorToInt(QColor(0x33, 0x66, 0x99))); });
            action(w, "M_NightPaper")->trigger();
            QCOMPARE(pageView(w)->viewColor(), QColor(0x33, 0x66, 0x99));
            QCOMPARE(pageMsg(w).PageColor, 16777215);
            r.close();
        }
        QCOMPARE(r.stored("WINDOW", "NightPaper"), QByteArray("0"));
        // Red sits in the lowest byte of a stored colour: 0x33, 0x66, 0x99 becomes 0x996633.
        QCOMPARE(r.stored("VIEWER", "Color"), QByteArray::number(0x996633));
    }

    void wheelNotchMovesTheDesktopsLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("spacing");
        // A text line is 15 pixels high, so with the spacing added the rows move 3 x 21 = 63, 5 x
        // 15 = 75 and 1 x 35 = 35 pixels for a notch.
        QTest::newRow("3 lines, spacing 6") << 3 << 6;
        QTest::newRow("5 lines, spacing 0") << 5 << 0;
        QTest::newRow("1 line, spacing 20") << 1 << 20;
    }

    void wheelNotchMovesTheDesktopsLines()
    {
        QFETCH(int, lines);
        QFETCH(int, spacing);
        // The scroll setting belongs to the whole application, so it is kept here and put back at
        // the end for the tests that follow.
        const int saved = QApplication::wheelScrollLines();
        QApplication::setWheelScrollLines(lines);
        ReaderFixture::Reader r;
        child<QSlider>(r.window(), QStringLiteral("TrackBarHJJ"))->setValue(spacing);
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), ReaderFixture::bookOfPages(20)), false));
        PageView *view = pageView(r.window());
        // Position 1000 leaves room on both sides, so no step is cut short at the start or the end
        // of the book.
        view->setVerticalPosition(1000);
        const int line = textFont(r.window()).TextHeight + spacing;
        // The expected steps rest on this height. A machine with another font fails here, with a
        // clear cause, and not in the scrolling checks.
        QCOMPARE(textFont(r.window()).TextHeight, 15);
        const QPoint at = view->viewport()->rect().center();

        // An angle of 120 is one notch, and a negative one scrolls down. In the first row the view
        // goes to 1063, the 240 upwards takes it to 937, and the two halves below bring it back to
        // 1000.
        auto down = wheelMessage(at, QPoint(), QPoint(0, -120));
        QCoreApplication::sendEvent(view->viewport(), &down);
        QCOMPARE(view->verticalPosition(), 1000 + lines * line);
        auto up = wheelMessage(at, QPoint(), QPoint(0, 240));
        QCoreApplication::sendEvent(view->viewport(), &up);
        QCOMPARE(view->verticalPosition(), 1000 - lines * line);
        // A fine wheel's half notches add up to a notch.
        for (int i = 0; i < 2; ++i) {
            // Half a notch can be an uneven number of pixels, 31.5 in the first row. The view must
            // carry the remainder over, or two halves would not make 63.
            auto half = wheelMessage(at, QPoint(), QPoint(0, -60));
            QCoreApplication::sendEvent(view->viewport(), &half);
        }
        QCOMPARE(view->verticalPosition(), 1000);
        // A touchpad's pixels stay pixels.
        auto pixels = wheelMessage(at, QPoint(0, -7), QPoint(0, -120));
        // The event carries both deltas, and the pixel one wins: 7 pixels from 1000 gives 1007,
        // where the angle would have moved whole lines.
        QCoreApplication::sendEvent(view->viewport(), &pixels);
        QCOMPARE(view->verticalPosition(), 1007);
        QApplication::setWheelScrollLines(saved);
    }
    // Also run with QT_SCALE_FACTOR=2 (see tests/CMakeLists.txt).
    void toolBarLabelsHaveRoomInTheNarrowestWindow()
    {
        ReaderFixture::Reader r;
        TFrmPagelark &w = r.window();
        // The least size the window asks for on a screen that holds it (the offscreen screen at
        // scale 2 is smaller, and the window gives way to it).
        w.setMinimumSize(WindowRoom::kLeastSize);
        // At the least size the toolbar has the least room, so labels that fit here have the worst
        // case behind them.
        w.resize(w.minimumSize());
        QTRY_COMPARE(w.width(), w.minimumWidth());
        child<QSlider>(w, QStringLiteral("TrackBarSpeed"))
            ->setValue(child<QSlider>(w, QStringLiteral("TrackBarSpeed"))->maximum() - 100);
        // Each label is paired with the control that follows it on the toolbar; Label3 has none to
        // run into.
        const QList<std::pair<QLabel *, QWidget *>> labels = {
            {child<QLabel>(w, QStringLiteral("Label1")), child<QSlider>(w, QStringLiteral("TrackBarHJJ"))},
            {child<QLabel>(w, QStringLiteral("Label2")), child<QSlider>(w, QStringLiteral("TrackBarSpeed"))},
            {child<QLabel>(w, QStringLiteral("Label3")), nullptr}};
        // The layout follows a change of text or size a little later, so Label3 is awaited before
        // the labels are measured.
        QTRY_VERIFY(child<QLabel>(w, QStringLiteral("Label3"))->width() >=
                    child<QLabel>(w, QStringLiteral("Label3"))
                        ->fontMetrics()
                        .horizontalAdvance(child<QLabel>(w, QStringLiteral("Label3"))->text()));
        for (const auto &[label, next] : labels) {
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            // geometry() is in the coordinates of the label's parent, so this comparison holds
            // only while the labels are direct children of the panel.
            QVERIFY(child<QWidget>(w, QStringLiteral("RzPanelTop"))->rect().contains(label->geometry()));
            if (next)
                QVERIFY2(label->geometry().right() < next->geometry().left(), qPrintable(label->objectName()));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// at the end of the same file.
QTEST_MAIN(ReadingComfortTest)
#include "test_reading_comfort.moc"
