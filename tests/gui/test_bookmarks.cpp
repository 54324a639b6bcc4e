/*
 * Tests bookmarks and reading positions from the commands in the window down to the bytes of
 * Data/Mark.dat. The local Reader adds helpers that go to a page, mark it and compare the page
 * flags, list icons and both menus in one call. Setting a mark brings up ConfirmMarkDialog,
 * answered here through a ModalDialogs hook, while removing marks asks through a message box,
 * answered by MessageBoxRecorder. A book's record is written when another book replaces it or the
 * window closes, so tests open a second book before they read the file. Page numbers in goTo, mark
 * and captions count from 1; flags, rows and menu tags count from 0.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "bookmarks/BookmarkController.h"
#include "bookmarks/ConfirmMarkDialog.h"
#include "platform/Cp936Codec.h"
#include "platform/FileKey.h"
#include "platform/ModalDialogs.h"
#include "reader/BookmarkList.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "records/BookRecords.h"
#include "window/TFrmPagelark.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

using MessageBoxes::Answer;

using namespace ReaderAccess;

namespace {
using ReaderFixture::bookOfPages;

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toUpper();
}

// Answers the bookmark confirmation with a fixed result while alive, counting the questions.
struct ConfirmAnswer
{
    int asked = 0;
    explicit ConfirmAnswer(int result = QDialog::Accepted)
    {
        // The hook answers whatever modal dialog comes up with the same result but counts only
        // ConfirmMarkDialog. It holds this object's address, so the object has to stay where it is
        // while the hook is set.
        ModalDialogs::setHook([this, result](QDialog &dialog) {
            if (qobject_cast<ConfirmMarkDialog *>(&dialog))
                ++asked;
            return result;
        });
    }
    // Installs an empty hook, not the one that was there before. An inner ConfirmAnswer therefore
    // ends an outer one's effect as well, which is why tests keep them in short scopes.
    ~ConfirmAnswer()
    {
        ModalDialogs::setHook({});
    }
};

// The reader with the bookmark helpers: page k is row k - 1 of the page list.
struct Reader : ReaderFixture::Reader
{
    PageListModel *rows()
    {
        return pageListModel(window());
    }
    QString markFile()
    {
        return home.file(QStringLiteral("Data/Mark.dat"));
    }
    void writeMarkFile(const QByteArray &bytes)
    {
        file(QStringLiteral("Data/Mark.dat"), bytes);
    }
    // Selects page n's row as the user does; the view follows and page n becomes the current one.
    bool goTo(int n)
    {
        const QModelIndex index = rows()->index(n - 1, 0);
        child<QTableView>(window(), QStringLiteral("RzListViewPages"))
            ->selectionModel()
            ->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Lets queued work such as scrolling the view run before the current page is read.
        QCoreApplication::processEvents();
        return currentPage(window()) == n;
    }
    // Marks page n through the command, the dialog answered OK.
    bool mark(int n)
    {
        // Has to live until the command has returned, since the dialog is answered during the
        // trigger call.
        ConfirmAnswer ok;
        if (!goTo(n))
            return false;
        trigger(window(), QStringLiteral("M_SetMark"));
        // On a page that is already marked the command asks about removal in a message box
        // instead, so asked stays 0 and this returns false.
        return ok.asked == 1 && pages(window()).bookmarked(n - 1);
    }
    QList<int> markedPages()
    {
        QList<int> out;
        for (int i = 0; i < pages(window()).pageCount(); ++i) {
            if (pages(window()).bookmarked(i))
                out << i;
        }
        return out;
    }
    // Reads the marks as the page list shows them, where image index 1 stands for a bookmarked
    // page. marksAre compares this with the flags of the page model.
    QList<int> iconRows()
    {
        QList<int> out;
        for (int i = 0; i < rows()->rowCount(); ++i) {
            if (rows()->row(i).imageIndex == 1)
                out << i;
        }
        return out;
    }
    // Gives -1 when no row is current, as an invalid index has row -1.
    int selectedRow()
    {
        return child<QTableView>(window(), QStringLiteral("RzListViewPages"))->selectionModel()->currentIndex().row();
    }
    // The flags, the icons and both menus agree on these pages (0-based), in this order.
    bool marksAre(const QList<int> &pages)
    {
        // With no marks each menu still holds its placeholder entry, which carries the tag -1. The
        // parameter hides the function pages() in here, so the flags are read through
        // markedPages().
        const QList<int> expectedTags = pages.isEmpty() ? QList<int>{-1} : pages;
        return markedPages() == pages && iconRows() == pages &&
               menuTags(child<QMenu>(window(), QStringLiteral("PopupMenuMark"))) == expectedTags &&
               menuTags(child<QMenu>(window(), QStringLiteral("M_GoToMark"))) == expectedTags &&
               menuCaptions(child<QMenu>(window(), QStringLiteral("PopupMenuMark"))) ==
                   menuCaptions(child<QMenu>(window(), QStringLiteral("M_GoToMark")));
    }
};
// A menu's entries or the list's rows as (text, tag) pairs, in order.
using Entries = QList<std::pair<QString, int>>;
// Takes text and tag together, so an entry with the right caption but the wrong target page is
// noticed.
Entries menuEntries(TFrmPagelark &w, const QString &menuName)
{
    Entries out;
    for (const QAction *a : child<QMenu>(w, menuName)->actions())
        out.append({a->text(), a->data().toInt()});
    return out;
}
// Reads the list through its model roles, giving the same shape as menuEntries so that the two can
// be compared directly.
Entries listEntries(const BookmarkList &list)
{
    Entries out;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QModelIndex index = list.index(row);
        out.append({list.data(index, Qt::DisplayRole).toString(), list.data(index, BookmarkList::PageRole).toInt()});
    }
    return out;
}
// What a menu shows of the list: "&" doubled, so a caption's "&" is not taken for a shortcut mark.
Entries asMenuShowsThem(Entries entries)
{
    // Works on the by-value copy, so the caller's entries keep the single character: R&D becomes
    // R&&D only in the result.
    for (auto &entry : entries)
        entry.first.replace(u'&', QStringLiteral("&&"));
    return entries;
}
} // namespace

// Each test makes its own Reader, and with it its own window, so marks set by one test are not
// there for the next.
class BookmarksTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    void withoutABookTheCommandsAskForOne()
    {
        Reader r;
        MessageBoxRecorder boxes;
        ConfirmAnswer ok;
        trigger(r.window(), QStringLiteral("M_SetMark"));
        trigger(r.window(), QStringLiteral("M_DelAllMark"));
        QCOMPARE(boxes.requests.size(), 2);
        for (const MessageBoxes::Request &box : boxes.requests) {
            QCOMPARE(box.text, QStringLiteral("请先打开一个文件"));
            QCOMPARE(box.caption, QStringLiteral("提示"));
            QCOMPARE(box.icon, MessageBoxes::Icon::Information);
        }
        // The message about the missing book comes in place of the question, so the confirmation
        // dialog is not reached.
        QCOMPARE(ok.asked, 0);
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))),
                 QStringList{QStringLiteral("无")});
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))),
                 QStringList{QStringLiteral("无")});
    }

    void thePlaceholderBecomesTheFirstEntryAndComesBack()
    {
        Reader r;
        MessageBoxRecorder boxes;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(20)), false));
        // The pointer is kept because the test is about identity: the same QAction is to be reused
        // as the first bookmark entry and later turned back.
        QAction *placeholder = child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))->actions().value(0);
        QVERIFY(placeholder);
        QCOMPARE(placeholder->text(), QStringLiteral("无"));

        QVERIFY(r.mark(7));
        QCOMPARE(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))->actions(), QList<QAction *>{placeholder});
        QCOMPARE(placeholder->text(), QStringLiteral("第007 页 (line 240)"));
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))),
                 QStringList{QStringLiteral("第007 页 (line 240)")});
        QVERIFY(r.marksAre({6}));

        // Removing the only bookmark, with the question answered Yes.
        QVERIFY(r.goTo(7));
        // The same command both sets and removes: on a marked page it asks whether to take the
        // bookmark away. No answer is queued in the recorder, and the removal goes ahead.
        trigger(r.window(), QStringLiteral("M_SetMark"));
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("确实要取消该页的书签吗？"));
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("确认"));
        QCOMPARE(boxes.requests[0].buttons, MessageBoxes::Buttons::YesNo);
        QCOMPARE(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))->actions(), QList<QAction *>{placeholder});
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))),
                 QStringList{QStringLiteral("无")});
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))),
                 QStringList{QStringLiteral("无")});
        QVERIFY(r.marksAre({}));

        // "无" jumps nowhere, in either menu.
        QVERIFY(r.goTo(3));
        // Its tag is -1, so a handler that used the tag as a page would leave page 3.
        placeholder->trigger();
        child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))->actions().first()->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(currentPage(r.window()), 3);
        QCOMPARE(r.selectedRow(), 2);
    }

    void marksListInPageOrderAndJump()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(20)), false));
        QVERIFY(r.mark(12));
        QVERIFY(r.mark(3));
        QVERIFY(r.mark(7));
        QVERIFY(r.marksAre({2, 6, 11}));
        const QStringList expected{QStringLiteral("第003 页 (line 80)"), QStringLiteral("第007 页 (line 240)"),
                                   QStringLiteral("第012 页 (line 440)")};
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))), expected);
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))), expected);

        // Removing the middle one deletes its entry only.
        {
            // The recorder answers the removal question and is gone at the end of the block.
            MessageBoxRecorder yes;
            QVERIFY(r.goTo(7));
            trigger(r.window(), QStringLiteral("M_SetMark"));
        }
        QVERIFY(r.marksAre({2, 11}));

        // Entry 1 was page 7 before the removal and is page 12 now, so the jump also proves that
        // the entry's target moved along with its caption.
        child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))->actions().at(1)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(r.selectedRow(), 11);
        QCOMPARE(currentPage(r.window()), 12);
        child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))->actions().at(0)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(r.selectedRow(), 2);
        QCOMPARE(currentPage(r.window()), 3);
    }

    void bothMenusShowTheOneBookmarkList()
    {
        Reader r;
        // The ampersand in the text makes the difference visible between what the list holds and
        // what a menu has to be given.
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(20, "R&D")), false));
        const BookmarkList &list = bookmarkList(r.window());
        QSignalSpy changed(&list, &BookmarkList::markChanged);
        QVERIFY(r.mark(12));
        QVERIFY(r.mark(3));
        QVERIFY(r.mark(7));
        // The signals come in the order of marking, while the list itself is sorted by page. Each
        // carries the 0-based page.
        QCOMPARE(changed, (QList<QVariantList>{{11}, {2}, {6}}));

        const Entries three{{QStringLiteral("第003 页 (R&D 80)"), 2},
                            {QStringLiteral("第007 页 (R&D 240)"), 6},
                            {QStringLiteral("第012 页 (R&D 440)"), 11}};
        QCOMPARE(listEntries(list), three);
        QCOMPARE(list.pages(), (QList<int>{2, 6, 11}));
        for (const QString &menu : {QStringLiteral("PopupMenuMark"), QStringLiteral("M_GoToMark")})
            QCOMPARE(menuEntries(r.window(), menu), asMenuShowsThem(three));

        // Removing the middle one, then all: both menus follow the list.
        {
            MessageBoxRecorder yes;
            QVERIFY(r.goTo(7));
            trigger(r.window(), QStringLiteral("M_SetMark"));
        }
        const Entries two{three[0], three[2]};
        QCOMPARE(listEntries(list), two);
        for (const QString &menu : {QStringLiteral("PopupMenuMark"), QStringLiteral("M_GoToMark")})
            QCOMPARE(menuEntries(r.window(), menu), asMenuShowsThem(two));

        // Drops the signals of the three marks and the single removal, so the next comparison sees
        // only what deleting all marks sends.
        changed.clear();
        {
            MessageBoxRecorder yes;
            trigger(r.window(), QStringLiteral("M_DelAllMark"));
        }
        // The placeholder belongs to the menus alone; the list behind them is really empty. Its
        // pages are reported one by one in page order.
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(changed, (QList<QVariantList>{{2}, {11}}));
        for (const QString &menu : {QStringLiteral("PopupMenuMark"), QStringLiteral("M_GoToMark")})
            QCOMPARE(menuEntries(r.window(), menu), (Entries{{QStringLiteral("无"), -1}}));
    }

    void noAndCancelChangeNothing()
    {
        Reader r;
        MessageBoxRecorder boxes;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(20)), false));
        QVERIFY(r.mark(5));
        const QStringList before = menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark")));

        {
            // Accepting is the helper's default, so the refusal has to be asked for. The block
            // removes this hook before the message box questions begin.
            ConfirmAnswer cancel(QDialog::Rejected);
            QVERIFY(r.goTo(8));
            trigger(r.window(), QStringLiteral("M_SetMark"));
            QCOMPARE(cancel.asked, 1);
        }
        QVERIFY(r.marksAre({4}));
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))), before);

        QVERIFY(r.goTo(5));
        // Queued just before the command that uses it, because without a queued answer the
        // recorder lets a removal go through.
        boxes.queueAnswer(Answer::No);
        trigger(r.window(), QStringLiteral("M_SetMark"));
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(r.marksAre({4}));
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))), before);

        boxes.queueAnswer(Answer::No);
        trigger(r.window(), QStringLiteral("M_DelAllMark"));
        // Takes the last request, as the recorder also still holds the question from the single
        // removal.
        QCOMPARE(boxes.requests.last().text, QStringLiteral("确实要删除所有的书签吗？"));
        QVERIFY(r.marksAre({4}));
    }

    void anOpenDuringTheQuestionVoidsTheAnswer()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(8, "a")), false));
        const QString other = r.file(QStringLiteral("b.txt"), bookOfPages(8, "b"));
        QVERIFY(r.goTo(5));
        // Stands in for the dialog and opens the other book while the command is still waiting for
        // its answer. The explicit int makes the lambda return the dialog result as a number.
        ModalDialogs::setHook([&](QDialog &) {
            openBook(r.window(), other, false);
            return int(QDialog::Accepted);
        });
        trigger(r.window(), QStringLiteral("M_SetMark"));
        ModalDialogs::setHook({});
        QCOMPARE(openBookPath(r.window()), other);
        // The other book has 8 pages, so it has a page 5 too; a mark carried over from the
        // question about the first book would show up here.
        QVERIFY(r.marksAre({}));
    }

    void theDialogLeftAloneSetsTheMarkAfterItsThirdTick()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(6)), false));
        QVERIFY(r.goTo(2));
        const int saved = ConfirmMarkDialog::tickInterval();
        // Shortens the dialog's countdown from its usual pace to 10 ms a tick. The guard below
        // puts the old value back even when a check returns early, since the setting is shared by
        // later dialogs.
        ConfirmMarkDialog::setTickInterval(10);
        auto restore = qScopeGuard([saved] { ConfirmMarkDialog::setTickInterval(saved); });
        // Counts the ticks of the real dialog once its modal loop runs.
        int ticks = 0;
        // Starts at -1 so that a run without a single tick cannot pass for a countdown that
        // reached 0.
        int countDownAtLastTick = -1;
        // The trigger call does not return until the dialog closes, so the watcher is started
        // before it and runs inside the dialog's own event loop. As long as the dialog is not
        // there it schedules itself again.
        std::function<void()> watch = [&]() {
            auto *dialog = qobject_cast<ConfirmMarkDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(0, qApp, watch);
                return;
            }
            // The dialog is the context object, so the connection ends with it and secondsLeft()
            // is not called on a destroyed dialog.
            QObject::connect(DialogTestSupport::child<QTimer>(*dialog, "Timer1"), &QTimer::timeout, dialog,
                             [&, dialog] {
                                 ++ticks;
                                 countDownAtLastTick = dialog->secondsLeft();
                             });
        };
        QTimer::singleShot(0, qApp, watch);
        trigger(r.window(), QStringLiteral("M_SetMark"));
        // No hook answers this time: the mark is set because the real dialog accepts by itself
        // when its countdown runs out on the third tick.
        QCOMPARE(ticks, 3);
        QCOMPARE(countDownAtLastTick, 0);
        QVERIFY(r.marksAre({1}));
    }

    void theReadingPositionOpensPerAutoLocationAndNoLocate_data()
    {
        QTest::addColumn<bool>("autoLocation");
        QTest::addColumn<bool>("noLocate");
        QTest::addColumn<int>("page");
        // The stored position is used only when the option is on and the caller does not forbid
        // it; in the other two rows the book opens on page 1.
        QTest::newRow("AutoLocation off") << false << false << 1;
        QTest::newRow("AutoLocation on") << true << false << 13;
        QTest::newRow("auto-scroll into the next file") << true << true << 1;
    }
    void theReadingPositionOpensPerAutoLocationAndNoLocate()
    {
        QFETCH(bool, autoLocation);
        QFETCH(bool, noLocate);
        QFETCH(int, page);
        Reader r;
        const QString path = r.file(QStringLiteral("b.txt"), bookOfPages(20));
        // Page 13 begins at source line 480; 3/485 lies inside it.
        const QByteArray record = "0/40^3/485";
        r.writeMarkFile(digestOf(path) + '=' + record + "\r\n");

        changeOptions(r.window(), [&](Options &o) { o.AutoLocation = autoLocation; });
        QVERIFY(openBook(r.window(), path, noLocate));
        QCOMPARE(currentPage(r.window()), page);
        QCOMPARE(r.selectedRow(), page - 1);
        // The record is loaded and its bookmark restored in every row; the option and the flag
        // decide only about the jump.
        QCOMPARE(loadedMark(r.window()), QString::fromLatin1(record));
        QVERIFY(r.marksAre({1}));
    }

    void aTokenNamingNoPageIsSkipped()
    {
        Reader r;
        const QString path = r.file(QStringLiteral("b.txt"), bookOfPages(20));
        // Pages 2 and 6, a token without "/", a line past the book's end, page 2 again, and a
        // reading position past the end: the view stays at its top.
        const QByteArray record = "0/40|12|5/999999|0/200|7/40^0/9999";
        r.writeMarkFile(digestOf(path) + '=' + record + "\r\n");
        QVERIFY(openBook(r.window(), path, false));
        QVERIFY(r.marksAre({1, 5}));
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))),
                 (QStringList{QStringLiteral("第002 页 (line 40)"), QStringLiteral("第006 页 (line 200)")}));
        // No row is selected for the position; the view stays at its top, where page 1 is current.
        QCOMPARE(r.view()->verticalPosition(), 0);
        QCOMPARE(currentPage(r.window()), 1);
    }

    void captionsShowThePaddedPageAndTheCutFirstLine()
    {
        Reader r;
        QByteArray book;
        const QList<QByteArray> firstLines{
            "Chapter One: The Long Road Home",
            Cp936::fromUnicode(QStringLiteral("一二三四五六七八九十甲乙")),
            Cp936::fromUnicode(QStringLiteral("1一二三四五六七八九十甲乙")),
            "Tom & Jerry",
        };
        // Six filler pages come first, so the lines under test open pages 7 to 10, where captions
        // need both two zeros and one zero of padding.
        book = bookOfPages(6);
        for (const QByteArray &first : firstLines) {
            // The two leading blanks are not expected in the captions. One heading and 39 short
            // lines make up a page of 40, so the next heading starts the next page.
            book += "  " + first + "\r\n";
            for (int i = 1; i < 40; ++i)
                book += "x\r\n";
        }
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("c.txt"), book), false));
        for (int n = 7; n <= 10; ++n)
            QVERIFY(r.mark(n));
        // The text is cut after 20 bytes of code page 936 without splitting a character: 20 Latin
        // letters, or 10 Chinese characters of two bytes. With a digit in front only 9 of them
        // fit, 1 + 18 = 19, as a tenth would make 21.
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))),
                 (QStringList{
                     QStringLiteral("第007 页 (Chapter One: The Lon...)"),
                     QStringLiteral("第008 页 (一二三四五六七八九十...)"),
                     QStringLiteral("第009 页 (1一二三四五六七八九...)"),
                     QStringLiteral("第010 页 (Tom && Jerry)"),
                 }));
        // Three-digit and longer page numbers stay as they are.
        Reader big;
        QVERIFY(openBook(big.window(), big.file(QStringLiteral("big.txt"), bookOfPages(1001)), false));
        QVERIFY(big.mark(1001));
        QCOMPARE(menuCaptions(child<QMenu>(big.window(), QStringLiteral("M_GoToMark"))),
                 QStringList{QStringLiteral("第1001 页 (line 40000)")});
    }

    void deleteAllLeavesNoGlyphOnAnyVisiblePage()
    {
        Reader r;
        // The window is tall enough to show the glyph corners of two pages at once, so one
        // deletion can be checked on more than the current page.
        r.start(QSize(1000, 1300));
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(20)), false));
        const QSize glyph = pageMsg(r.window()).MarkBitmap.size();
        QVERIFY(!glyph.isEmpty());
        // Both glyph places of pages 1 and 2 lie in the view.
        const QRect viewport = r.view()->viewport()->rect();
        QList<int> visible;
        for (int k = 0; k < 20; ++k) {
            // Only a glyph rectangle lying wholly inside the viewport can be compared, because the
            // pictures are cut from a grab of that viewport.
            if (r.view()->hasSurface(k) &&
                viewport.contains(QRect(r.view()->surfaceRect(k).topLeft() + QPoint(12, 12), glyph)))
                visible << k;
        }
        QCOMPARE(visible, (QList<int>{0, 1}));
        auto glyphArea = [&](int k) {
            const QImage shot = r.view()->viewport()->grab().toImage();
            return shot.copy(QRect(r.view()->surfaceRect(k).topLeft() + QPoint(12, 12), glyph));
        };
        // Taken before any mark exists; these pictures are the standard for a page corner without
        // a glyph.
        const QImage plain0 = glyphArea(0), plain1 = glyphArea(1);

        QVERIFY(r.mark(2));
        QVERIFY(r.mark(1));
        QVERIFY(r.mark(15));
        // Marking page 15 scrolled the view away. Going back to page 1 brings pages 1 and 2 into
        // view again for the comparison.
        QVERIFY(r.goTo(1));
        // Shows that the glyphs are really drawn at this place; without this, the equality after
        // the deletion could hold trivially.
        QVERIFY(glyphArea(0) != plain0);
        QVERIFY(glyphArea(1) != plain1);

        MessageBoxRecorder boxes;
        trigger(r.window(), QStringLiteral("M_DelAllMark"));
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("确实要删除所有的书签吗？"));
        QCOMPARE(glyphArea(0), plain0);
        QCOMPARE(glyphArea(1), plain1);
        QVERIFY(r.marksAre({}));
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))),
                 QStringList{QStringLiteral("无")});
        QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("M_GoToMark"))),
                 QStringList{QStringLiteral("无")});
    }

    void ctrlMWorksFromThePageViewAndThePageList()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), bookOfPages(6)), false));
        r.window().activateWindow();
        // Shortcuts work only in the active window, and activation is answered by the window
        // system some time later.
        QVERIFY(QTest::qWaitForWindowActive(&r.window()));
        QVERIFY(r.goTo(3));
        {
            ConfirmAnswer ok;
            r.view()->setFocus();
            // The first press goes through the page view and sets the mark, which uses the dialog;
            // the second goes through the page list and removes it, which uses a message box.
            QTest::keyClick(r.view(), Qt::Key_M, Qt::ControlModifier);
            QCOMPARE(ok.asked, 1);
        }
        QVERIFY(r.marksAre({2}));
        MessageBoxRecorder yes;
        child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->setFocus();
        QTest::keyClick(child<QTableView>(r.window(), QStringLiteral("RzListViewPages")), Qt::Key_M,
                        Qt::ControlModifier);
        QCOMPARE(yes.requests.size(), 1);
        QVERIFY(r.marksAre({}));
    }

    // Lines cut at another width move the marks to the pages now holding their places; the record
    // keeps those places, not the new pages' starts, so no width ever moves a mark's text. Back at
    // 80 columns the marks are on their first pages again.
    void marksKeepTheirPlacesWhenTheLinesAreCutAgain()
    {
        Reader r;
        const QString novel = r.file(QStringLiteral("novel.txt"), TestFiles::novelUtf8());
        const QString other = r.file(QStringLiteral("other.txt"), bookOfPages(3));
        QVERIFY(openBook(r.window(), novel, false));
        QVERIFY(r.mark(40));
        QVERIFY(r.mark(9));
        // The places are taken at the original width, before the first cut. They are the fixed
        // points that later page numbers are worked out from.
        const LinePosition first = pages(r.window()).pageStart(8);
        const LinePosition second = pages(r.window()).pageStart(39);
        auto text = [](LinePosition p) {
            return QByteArray::number(p.Offset) + '/' + QByteArray::number(p.SourceLine);
        };
        for (const int width : {600, 760, 1300}) {
            r.window().resize(width, 700);
            changeOptions(r.window(), [](Options &o) { o.FitWidth = true; });
            // The new cut can come after the resize, so this waits until the width the font allows
            // and the width the pages were wrapped at agree.
            QTRY_COMPARE(textFont(r.window()).LineBytes, pages(r.window()).wrapRules().width);
            const PageModel &m = pages(r.window());
            QVERIFY(r.marksAre({m.pageAt(first), m.pageAt(second)}));
            // At least one mark has to have changed its page number, or this width would not have
            // tested anything.
            QVERIFY(m.pageAt(first) != 8 || m.pageAt(second) != 39);
        }
        // Opening another book makes the reader store the record of the novel.
        QVERIFY(openBook(r.window(), other, false));
        const QByteArray record = TestFiles::read(r.markFile());
        // Both places are still the ones from the first width, in page order, although the lines
        // have been cut three times since.
        QVERIFY2(record.contains('=' + text(first) + '|' + text(second) + '^'), record.constData());

        // Switched off before the novel is opened again, so it is laid out at the original width,
        // where the places are page starts once more.
        changeOptions(r.window(), [](Options &o) { o.FitWidth = false; });
        QVERIFY(openBook(r.window(), novel, false));
        QVERIFY(r.marksAre({8, 39}));
    }

    void aRoundTripThroughTheWindowBringsEverythingBack()
    {
        Reader r;
        const QString novel = r.file(QStringLiteral("novel.txt"), TestFiles::novelUtf8());
        const QString other = r.file(QStringLiteral("other.txt"), bookOfPages(3));
        QVERIFY(openBook(r.window(), novel, false));
        QVERIFY(pages(r.window()).pageCount() > 150);
        QVERIFY(r.mark(40));
        QVERIFY(r.mark(9));
        QVERIFY(r.goTo(123));
        // Writes a page start in the form used in the file: offset within the line, slash, source
        // line.
        auto pos = [&](int k) {
            const LinePosition p = pages(r.window()).pageStart(k);
            return QByteArray::number(p.Offset) + '/' + QByteArray::number(p.SourceLine);
        };
        // The marks stand in page order, 9 before 40, although they were set the other way round.
        // After the caret comes the page being read, 123, which is index 122.
        const QByteArray expectedLine = digestOf(novel) + '=' + pos(8) + '|' + pos(39) + '^' + pos(122) + "\r\n";
        const QStringList menu = menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark")));
        QCOMPARE(menu.size(), 2);
        QVERIFY(menu[0].startsWith(QStringLiteral("第009 页 (")));
        QVERIFY(menu[1].startsWith(QStringLiteral("第040 页 (")));

        // Replacing the book stores the record; the other book, on its first page, gets none.
        QVERIFY(openBook(r.window(), other, false));
        // Compares the whole file, so an extra line for any other book would fail.
        QCOMPARE(TestFiles::read(r.markFile()), expectedLine);
        QVERIFY(r.marksAre({}));

        // QVERIFY and QCOMPARE return only from the lambda. The caller therefore looks at
        // currentTestFailed() before going on after the first use.
        auto checkRestored = [&]() {
            QVERIFY(openBook(r.window(), novel, false));
            QVERIFY(r.marksAre({8, 39}));
            QCOMPARE(menuCaptions(child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))), menu);
            QCOMPARE(currentPage(r.window()), 123);
            QCOMPARE(r.selectedRow(), 122);
        };
        checkRestored();
        if (QTest::currentTestFailed())
            return;

        // A new window on the same program folder: the close wrote nothing new.
        const QDateTime written = QFileInfo(r.markFile()).lastModified();
        r.start();
        QCOMPARE(TestFiles::read(r.markFile()), expectedLine);
        // Equal bytes alone would also fit a file written again with the same content; the
        // unchanged time shows that it was left alone.
        QCOMPARE(QFileInfo(r.markFile()).lastModified(), written);
        checkRestored();
    }

    // Where a code page 936 book was left is kept beside its file's digest (Data/Identity.dat), for its
    // next open to lay its page out from the file at once; a converted book's text is not its file's
    // bytes, and keeps none.
    void thePlaceABookWasLeftAtIsKeptBesideItsFilesDigest()
    {
        Reader r;
        const QString novel =
            r.book(QStringLiteral("novel936.txt"), Cp936::fromUnicode(QString::fromUtf8(TestFiles::novelUtf8())));
        const QString utf8 = r.book(QStringLiteral("novel8.txt"), TestFiles::novelUtf8(2));
        // A separate view of the same Data folder, so the checks see what was stored there and not
        // the window's own state.
        const BookRecords records(r.home.file(QStringLiteral("Data")));
        QVERIFY(openBook(r.window(), novel, false));
        QVERIFY(pages(r.window()).pageCount() > 150);
        QVERIFY(r.goTo(123));
        const PageModel &m = pages(r.window());
        const LinePosition start = m.pageStart(122);
        // Holds the 0-based page, its start, the byte where that source line begins in the text,
        // the page count and the rules the lines were cut by.
        const LeftPlace expected{122, start, m.text().lineStart(start.SourceLine), m.pageCount(), m.wrapRules()};
        const QByteArray firstLine = m.line(122, 0).toByteArray();
        // Line start plus offset has to index the file's own bytes. This holds because the book is
        // already in code page 936 and is not converted on opening.
        QCOMPARE(TestFiles::read(novel).mid(expected.lineStart + start.Offset, firstLine.size()), firstLine);
        QVERIFY(openBook(r.window(), utf8, false));
        QVERIFY(records.leftPlace(FileKey::of(novel)) == expected);
        QCOMPARE(records.knownDigest(FileKey::of(novel)), QString::fromLatin1(digestOf(novel)));
        // Moves the converted book off its first page, so its missing place later cannot be
        // explained by it never having left the start.
        QVERIFY(r.goTo(50));

        // Back at its page, and the place stays through the open; the converted book has none.
        QVERIFY(openBook(r.window(), novel, false));
        QCOMPARE(currentPage(r.window()), 123);
        QVERIFY(records.leftPlace(FileKey::of(novel)) == expected);
        QVERIFY(!records.leftPlace(FileKey::of(utf8)));
        QVERIFY(r.goTo(2));
        r.close();
        // Closing stores the place as well as replacing the book does; page 2 is index 1.
        QCOMPARE(records.leftPlace(FileKey::of(novel))->page, 1);
    }

    void aFailedWriteIsReportedOnceAndTheOpenGoesOn_data()
    {
        QTest::addColumn<QString>("folder");
        // Data a regular file: Data/Mark.dat can be neither read nor written.
        QTest::newRow("no Data folder") << QStringLiteral("Data");
        // Mark.dat a folder: it cannot be read, so it is never overwritten.
        QTest::newRow("Mark.dat unreadable") << QStringLiteral("Data/Mark.dat");
    }
    void aFailedWriteIsReportedOnceAndTheOpenGoesOn()
    {
        QFETCH(QString, folder);
        Reader r;
        // Puts the obstacle in place before any book is opened: either a plain file where the
        // folder should be, or a folder named Mark.dat.
        if (folder == u"Data") {
            QVERIFY(QDir(r.home.file(folder)).removeRecursively());
            r.file(folder, "not a folder");
        } else {
            QVERIFY(QDir().mkpath(r.home.file(folder)));
        }
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(4, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(4, "b"));
        MessageBoxRecorder boxes;
        QVERIFY(openBook(r.window(), a, false));
        QVERIFY(r.mark(2));
        // Leaving a with a mark in it is the first attempt to write the record. It fails, but the
        // new book still has to open.
        QVERIFY(openBook(r.window(), b, false));
        QCOMPARE(openBookPath(r.window()), b);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        QVERIFY2(boxes.requests[0].text.contains(r.markFile()), qPrintable(boxes.requests[0].text));
        QVERIFY(r.mark(3));
        QVERIFY(openBook(r.window(), a, false));
        QCOMPARE(openBookPath(r.window()), a);
        QVERIFY(r.mark(4));
        r.window().close();
        // Two more records were due since the first message, when b was replaced and when the
        // window closed, yet no second box appeared.
        QCOMPARE(boxes.requests.size(), 1);
        // The obstacle is still what the test made it: the reader neither deleted nor replaced it
        // in order to write.
        QCOMPARE(QFileInfo(r.home.file(folder)).isDir(), folder != u"Data");
    }

    void foreignLinesOfABadMarkFileAreKeptByteForByte()
    {
        Reader r;
        const QString path = r.file(QStringLiteral("b.txt"), bookOfPages(10));
        const QByteArray id = digestOf(path);
        // The lines cover missing and empty keys, a very long line, bytes above 0x7F and a cut-off
        // last entry. The explicit length of 16 keeps the zero byte and what follows it. Only the
        // line at index 4 belongs to the book, with its digest in lower case.
        const QList<QByteArray> before{
            "garbage without an equals sign",
            "LONG=" + QByteArray(100000, '7') + "/1",
            QByteArray("bin\0ary=\xff\xfe\x01\x80|0/0", 16),
            "\xd6\xd0\xce\xc4=0/0^12/3",
            id.toLower() + "=0/80|junk^0/120",
            "=",
            "truncated=12/",
        };
        QByteArray bytes;
        for (const QByteArray &line : before)
            bytes += line + "\r\n";
        bytes.chop(2); // the last line has no line break
        r.writeMarkFile(bytes);

        // The entry is found without regard to case; its good token and its position work.
        QVERIFY(openBook(r.window(), path, false));
        QVERIFY(r.marksAre({2}));
        QCOMPARE(currentPage(r.window()), 4);
        QVERIFY(r.mark(6));

        MessageBoxRecorder boxes;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("other.txt"), bookOfPages(2)), false));
        QVERIFY(boxes.requests.isEmpty());
        QList<QByteArray> after = before;
        // The book's own line is rewritten at its old place: key in upper case, junk gone, and
        // page 6 added as 0/200, since 5 * 40 = 200. Marking page 6 also made it the page being
        // read, so 0/200 stands after the caret as well.
        after[4] = id + "=0/80|0/200^0/200";
        QByteArray expected;
        // Each line gets a line break here, the last one included, although the file was handed
        // over without its final one.
        for (const QByteArray &line : after)
            expected += line + "\r\n";
        QCOMPARE(TestFiles::read(r.markFile()), expected);
    }
};

QTEST_MAIN(BookmarksTest)
#include "test_bookmarks.moc"
