#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "export/PagePicture.h"
#include "navigation/ChapterListModel.h"
#include "navigation/ChapterRules.h"
#include "navigation/ChapterRulesTab.h"
#include "navigation/FindBar.h"
#include "navigation/GoToDialog.h"
#include "navigation/HitList.h"
#include "navigation/NavigationController.h"
#include "platform/Cp936Codec.h"
#include "platform/ModalDialogs.h"
#include "platform/WholeFile.h"
#include "reader/PageView.h"
#include "settings/Options.h"
#include "window/OptionsDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <climits>

using namespace ReaderAccess;

namespace {

// Code page 936 lines "line N" for pages * 40 lines; the lines named in extra get text appended.
QByteArray book(int pages, const QMap<int, QString> &extra = {}, const QMap<int, QString> &replace = {})
{
    QByteArray text;
    for (int i = 0; i < pages * 40; ++i) {
        QString line = replace.value(i, QStringLiteral("line %1").arg(i));
        line += extra.value(i);
        text += Cp936::fromUnicode(line) + "\r\n";
    }
    return text;
}

// Types text into widget as a keyboard would, one character at a time.
void type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

bool orange(QRgb c)
{
    return qRed(c) > 200 && qRed(c) - qBlue(c) > 60 && qGreen(c) > 100;
}

// Pixels of rect in image that carry the mark's tint.
int orangePixels(const QImage &image, const QRect &rect)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += orange(image.pixel(x, y)) ? 1 : 0;
    return n;
}

struct Nav : ReaderFixture::Reader
{
    NavigationController &nav()
    {
        return navigation(window());
    }
    QAction *action(const char *name)
    {
        return child<QAction>(window(), QLatin1StringView(name));
    }
    void activate()
    {
        window().activateWindow();
        if (!QTest::qWaitForWindowActive(&window()))
            qFatal("window not active");
    }
    // The current hit's first box in the view's coordinates.
    QRect markInView(int page)
    {
        const QList<QRect> rects = nav().hitRects(page);
        return rects.isEmpty() ? QRect() : rects.first().translated(view()->surfaceRect(page).topLeft());
    }
};

} // namespace

class NavigationWindowTest : public QObject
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

    void findMenuStandsBetweenApplyAndHelp()
    {
        Nav r;
        QStringList names;
        for (QAction *a : r.window().menuBar()->actions())
            names << a->objectName();
        QCOMPARE(names, (QStringList{QStringLiteral("M_File"), QStringLiteral("M_Mark"), QStringLiteral("M_Option"),
                                     QStringLiteral("M_Aplay"), QStringLiteral("M_Find"), QStringLiteral("H3")}));
        const QMenu *find = child<QMenu>(r.window(), QStringLiteral("M_Find"));
        QCOMPARE(find->title(), QStringLiteral("  查找(&S) "));
        QCOMPARE(menuCaptions(find),
                 (QStringList{QStringLiteral("查找..."), QStringLiteral("查找下一个"), QStringLiteral("查找上一个"),
                              QString(), QStringLiteral("转到页..."), QStringLiteral("目录"), QString(),
                              QStringLiteral("下一章"), QStringLiteral("上一章"), QStringLiteral("后退"),
                              QStringLiteral("前进")}));
        QCOMPARE(r.action("M_FindText")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(r.action("M_FindNext")->shortcut(), QKeySequence(QStringLiteral("F3")));
        QCOMPARE(r.action("M_FindPrevious")->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));
        QCOMPARE(r.action("M_GoToPage")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QCOMPARE(r.action("M_Chapters")->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(r.action("M_NextChapter")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Down")));
        QCOMPARE(r.action("M_PreviousChapter")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Up")));
        QCOMPARE(r.action("M_Back")->shortcut(), QKeySequence(QStringLiteral("Alt+Left")));
        QCOMPARE(r.action("M_Forward")->shortcut(), QKeySequence(QStringLiteral("Alt+Right")));
    }

    // Next and previous chapter put the heading's display line at the top of the view; back and
    // forward return through the places the jumps left; the status pane names the chapter and the
    // page within it.
    void chapterStepsBackAndForwardAndTheChapterPane()
    {
        Nav r;
        // Headings at the top of page 6, on line 30 of page 11, at the top of page 16.
        const QString path = r.file(QStringLiteral("c.txt"), book(20, {},
                                                                  {{0, QStringLiteral("第一章 开始")},
                                                                   {200, QStringLiteral("第二章 中间")},
                                                                   {430, QStringLiteral("第三章 半页")},
                                                                   {600, QStringLiteral("第四章 结束")}}));
        QVERIFY(openBook(r.window(), path, false));
        QTRY_COMPARE(r.nav().chapterModel()->rowCount(), 4);
        r.activate();
        PageView *view = r.view();
        const PageModel &pages = ReaderAccess::pages(r.window());
        const int pitch = view->pageSize().height() + PageView::kGap;
        const int advance = textFont(r.window()).TextHeight + pageMsg(r.window()).LineSpacing;
        // The view's position with display line n of page p at its top.
        auto lineAtTop = [&](int page, int line) {
            return PageView::kGap + page * pitch + pages.topMargin(page) + line * advance;
        };
        auto *pane = child<QLabel>(r.window(), QStringLiteral("ChapterPlacePane"));
        QTRY_COMPARE(pane->text(), QStringLiteral("第一章 开始 1/5"));

        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(view->verticalPosition(), lineAtTop(5, 0));
        QCOMPARE(currentPage(r.window()), 6);
        QCOMPARE(pane->text(), QStringLiteral("第二章 中间 1/5"));
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(view->verticalPosition(), lineAtTop(10, 30));
        QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(view->verticalPosition(), lineAtTop(5, 0));
        QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(view->verticalPosition(), lineAtTop(0, 0));
        // Before the first heading there is none to go back to.
        QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(view->verticalPosition(), lineAtTop(0, 0));
        // Scrolled into the chapter, "previous" goes to its own heading.
        trigger(r.window(), QStringLiteral("M_NextChapter"));
        view->setVerticalPosition(lineAtTop(7, 12));
        trigger(r.window(), QStringLiteral("M_PreviousChapter"));
        QCOMPARE(view->verticalPosition(), lineAtTop(5, 0));
        QCOMPARE(currentPage(r.window()), 6);

        // Jumps: next chapter (from the heading of chapter 2), a page of the go-to box (page 13),
        // the chapter list (chapter 4).
        trigger(r.window(), QStringLiteral("M_NextChapter"));
        QCOMPARE(view->verticalPosition(), lineAtTop(10, 30));
        goToPage(r.window(), 12);
        QTRY_COMPARE(currentPage(r.window()), 13);
        const int onPage13 = view->verticalPosition();
        QTreeView *list = r.nav().chapterList();
        r.nav().showChapters();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(r.nav().chapterModel()->index(3, 0)).center());
        QTRY_COMPARE(view->verticalPosition(), lineAtTop(15, 0));
        QCOMPARE(pane->text(), QStringLiteral("第四章 结束 1/5"));

        view->setFocus();
        auto key = [&](Qt::Key k) { QTest::keyClick(view, k, Qt::AltModifier); };
        key(Qt::Key_Left);
        // Page 13's place: its first display line, the first to reach below the top of the view.
        QCOMPARE(currentPage(r.window()), 13);
        QCOMPARE(view->verticalPosition(), lineAtTop(12, 0));
        QVERIFY(view->verticalPosition() > onPage13);
        key(Qt::Key_Left);
        QCOMPARE(view->verticalPosition(), lineAtTop(10, 30));
        key(Qt::Key_Left);
        QCOMPARE(view->verticalPosition(), lineAtTop(5, 0));
        key(Qt::Key_Right);
        QCOMPARE(view->verticalPosition(), lineAtTop(10, 30));
        key(Qt::Key_Right);
        QCOMPARE(currentPage(r.window()), 13);
        key(Qt::Key_Right);
        QCOMPARE(view->verticalPosition(), lineAtTop(15, 0));
        key(Qt::Key_Right); // nothing ahead
        QCOMPARE(view->verticalPosition(), lineAtTop(15, 0));
        // A jump after going back forgets the places ahead.
        key(Qt::Key_Left);
        trigger(r.window(), QStringLiteral("M_PreviousChapter"));
        QVERIFY(!r.nav().jumps().canGoForward());
        // Another book starts with no places.
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("d.txt"), book(3)), false));
        QVERIFY(!r.nav().jumps().canGoBack());
        QCOMPARE(pane->text(), QString());
    }

    // The reader's own verdicts from the page's menu: kept for the book, laid over every detection,
    // after a re-layout and a restart; the chapter list's menu detects again and forgets them.
    void manualVerdictsSurviveARelayoutAndARestart()
    {
        Nav r;
        const QString path = r.file(QStringLiteral("c.txt"), book(20, {},
                                                                  {{0, QStringLiteral("第一章 开始")},
                                                                   {200, QStringLiteral("第二章 中间")},
                                                                   {410, QStringLiteral("　　插曲　")},
                                                                   {600, QStringLiteral("第三章 结束")}}));
        QVERIFY(openBook(r.window(), path, false));
        ChapterListModel *model = r.nav().chapterModel();
        QTRY_COMPARE(model->rowCount(), 3);
        auto titles = [&] {
            QStringList out;
            for (int row = 0; row < model->rowCount(); ++row)
                out << model->chapter(row).title + u'@' + QString::number(model->chapter(row).sourceLine);
            return out;
        };
        auto *markHeading = child<QAction>(r.window(), QStringLiteral("PM_MarkHeading"));
        auto *notHeading = child<QAction>(r.window(), QStringLiteral("PM_NotHeading"));
        PageView *view = r.view();
        // The page's menu on the line at the top of the view.
        auto menuOn = [&](int sourceLine) {
            r.nav().showAtTop(LinePosition{0, sourceLine});
            const int page = pages(r.window()).pageAt(LinePosition{0, sourceLine});
            return r.nav().preparePageMenu(QPoint(view->surfaceRect(page).center().x(), 2));
        };
        QCOMPARE(menuOn(410), 410);
        QVERIFY(markHeading->isEnabled());
        QVERIFY(!notHeading->isEnabled());
        markHeading->trigger();
        QCOMPARE(menuOn(200), 200);
        QVERIFY(!markHeading->isEnabled());
        QVERIFY(notHeading->isEnabled());
        notHeading->trigger();
        const QStringList edited{QStringLiteral("第一章 开始@0"), QStringLiteral("插曲@410"),
                                 QStringLiteral("第三章 结束@600")};
        QCOMPARE(titles(), edited);
        QCOMPARE(model->page(1), 10);
        const QByteArray kept = bookId(r.window()).toLatin1() + "=-200,+410\r\n";
        QCOMPARE(r.stored(QStringLiteral("Data/Chapters.dat")), kept);

        // A re-layout: the same chapters on their pages.
        changeOptions(r.window(), [](Options &o) { o.FontSize = 16; });
        ReaderAccess::relayout(r.window());
        QCOMPARE(titles(), edited);
        QCOMPARE(model->page(1), 10);
        // The rules found again (重新识别目录) with the verdicts laid over them.
        QVERIFY(WholeFile::write(r.home.file(ChapterRules::fileName()), "^第.章 .*$\n^line 5$\n"));
        trigger(r.window(), QStringLiteral("PM_DetectChapters"));
        QTRY_VERIFY(!r.nav().detecting());
        QCOMPARE(titles(), (QStringList{QStringLiteral("第一章 开始@0"), QStringLiteral("line 5@5"),
                                        QStringLiteral("插曲@410"), QStringLiteral("第三章 结束@600")}));

        // A restart: the verdicts come back with the book.
        r.close();
        r.start();
        QVERIFY(openBook(r.window(), path, false));
        model = r.nav().chapterModel();
        QTRY_COMPARE(model->rowCount(), 4);
        QCOMPARE(titles(), (QStringList{QStringLiteral("第一章 开始@0"), QStringLiteral("line 5@5"),
                                        QStringLiteral("插曲@410"), QStringLiteral("第三章 结束@600")}));
        // 清除手动修改: what the rules find, and the book's line gone.
        trigger(r.window(), QStringLiteral("PM_ClearChapterVerdicts"));
        QCOMPARE(titles(), (QStringList{QStringLiteral("第一章 开始@0"), QStringLiteral("line 5@5"),
                                        QStringLiteral("第二章 中间@200"), QStringLiteral("第三章 结束@600")}));
        QCOMPARE(r.stored(QStringLiteral("Data/Chapters.dat")), QByteArray());
    }

    // The tab 搜索 beside 页面 and 目录 lists every hit of the search with its page and the text
    // around it, the hit bold; a click goes to the hit and marks it; the find bar stays.
    void theSearchTabListsEveryHitAndAClickGoesToIt()
    {
        Nav r;
        QVERIFY(openBook(r.window(),
                         r.file(QStringLiteral("b.txt"), book(30, {{100, QStringLiteral(" 宝玉来了")},
                                                                   {500, QStringLiteral(" 又见宝玉")},
                                                                   {900, QStringLiteral(" 宝玉")}})),
                         false));
        QTabWidget *tabs = r.nav().pageTabs();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("搜索"));
        QCOMPARE(tabs->widget(2), r.nav().searchList());
        r.activate();
        r.view()->setFocus();
        QTest::keyClick(r.view(), Qt::Key_F, Qt::ControlModifier);
        FindBar *bar = r.nav().findBar();
        type(bar->edit(), QStringLiteral("宝玉"));
        QTreeView *list = r.nav().searchList();
        QAbstractItemModel *rows = list->model();
        QTRY_COMPARE(rows->rowCount(), 3);
        QTRY_VERIFY(!r.nav().searching());
        auto cell = [&](int row, int column) { return rows->data(rows->index(row, column)).toString(); };
        QCOMPARE(cell(0, 0), QStringLiteral("3"));
        QCOMPARE(cell(0, 1), QStringLiteral("line 100 <b>宝玉</b>来了"));
        QCOMPARE(cell(1, 0), QStringLiteral("13"));
        QCOMPARE(cell(1, 1), QStringLiteral("line 500 又见<b>宝玉</b>"));
        QCOMPARE(cell(2, 0), QStringLiteral("23"));

        tabs->setCurrentWidget(list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows->index(1, 1)).center());
        QTRY_COMPARE(currentPage(r.window()), 13);
        QCOMPARE(r.nav().currentHit(), 1);
        QCOMPARE(r.nav().shownHit().sourceLine, 500);
        QVERIFY(!r.nav().hitRects(12).isEmpty());
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("FindCount"))->text(), QStringLiteral("2 / 3"));
        QVERIFY(bar->isVisible());
        // F3 goes on from the hit chosen; back returns to where the click left.
        QTest::keyClick(bar->edit(), Qt::Key_F3);
        QTRY_COMPARE(currentPage(r.window()), 23);
        trigger(r.window(), QStringLiteral("M_Back"));
        QCOMPARE(currentPage(r.window()), 13);
        // The bar closing lets the hits go, and the list with them.
        QTest::keyClick(bar->edit(), Qt::Key_Escape);
        QCOMPARE(rows->rowCount(), 0);
    }

    void ctrlFTypeAndF3GoToEachHitAndMarkIt()
    {
        Nav r;
        const QString hit = QStringLiteral(" 宝玉来了");
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("b.txt"), book(30, {{100, hit}, {500, hit}, {900, hit}})),
                         false));
        r.activate();
        r.view()->setFocus();
        QTest::keyClick(r.view(), Qt::Key_F, Qt::ControlModifier);
        FindBar *bar = r.nav().findBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->edit());
        type(bar->edit(), QStringLiteral("宝玉"));
        QCOMPARE(bar->text(), QStringLiteral("宝玉"));
        QTest::keyClick(bar->edit(), Qt::Key_F3);
        QTRY_COMPARE(currentPage(r.window()), 3);
        QCOMPARE(r.nav().currentHit(), 0);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("FindCount"))->text(), QStringLiteral("1 / 3"));

        // The mark: a translucent box over the hit on page 3, and nothing of it on the exported picture.
        const QRect mark = r.markInView(2);
        QVERIFY(!mark.isEmpty());
        QVERIFY(r.view()->viewport()->rect().contains(mark));
        QImage shot = r.view()->viewport()->grab().toImage();
        QVERIFY(orangePixels(shot, mark) > mark.width() * mark.height() / 2);
        QCOMPARE(orangePixels(shot, mark.translated(-mark.width() - 8, 0)), 0); // "line 100" before it
        const QImage picture = PagePicture::draw(pages(r.window()), 2, pageMsg(r.window()), textFont(r.window()), true);
        QCOMPARE(orangePixels(picture, r.nav().hitRects(2).first()), 0);

        // Enter and F3 go on, Shift+F3 back; the mark follows.
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        QTRY_COMPARE(currentPage(r.window()), 13);
        QCOMPARE(r.nav().hitRects(2).size(), 0);
        QTest::keyClick(bar->edit(), Qt::Key_F3);
        QTRY_COMPARE(currentPage(r.window()), 23);
        shot = r.view()->viewport()->grab().toImage();
        QVERIFY(orangePixels(shot, r.markInView(22)) > 0);
        QTest::keyClick(bar->edit(), Qt::Key_F3); // wraps to the first
        QTRY_COMPARE(currentPage(r.window()), 3);
        QTest::keyClick(bar->edit(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(currentPage(r.window()), 23);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("FindCount"))->text(), QStringLiteral("3 / 3"));

        // Esc closes the bar and takes the mark away.
        QTest::keyClick(bar->edit(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(r.nav().hitRects(22).isEmpty());
        shot = r.view()->viewport()->grab().toImage();
        QCOMPARE(orangePixels(shot, r.view()->viewport()->rect()), 0);
    }

    void aHitRunningOverTheWrapIsMarkedOnBothLines()
    {
        Nav r;
        // 39 letters, then 宝玉 at bytes 39..42: the wrap at 80 bytes falls after "宝玉" only when
        // the line is longer; put the word across byte 80.
        const QString line = QString(78, u'x') + QStringLiteral("宝玉") + QString(20, u'y');
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("w.txt"), book(2, {}, {{5, line}})), false));
        r.nav().find();
        type(r.nav().findBar()->edit(), QStringLiteral("宝玉"));
        r.nav().findNext();
        QTRY_COMPARE(r.nav().currentHit(), 0);
        QCOMPARE(r.nav().shownHit(), (TextHit{5, 78, 4}));
        // 宝 ends line 5's first display line (bytes 78..79), 玉 starts the second.
        const QList<QRect> rects = r.nav().hitRects(0);
        QCOMPARE(rects.size(), 2);
        QVERIFY(rects[1].top() > rects[0].top());
        QCOMPARE(rects[1].left(), pages(r.window()).leftMargin(0));
    }

    void queryInEitherScriptFindsTheTextAsShown()
    {
        Nav r;
        QVERIFY(
            openBook(r.window(), r.file(QStringLiteral("s.txt"), book(3, {{60, QStringLiteral(" 头发很长")}})), false));
        r.action("M_JTFT")->trigger();
        r.nav().find();
        for (const QString &query : {QStringLiteral("頭髮"), QStringLiteral("头发")}) {
            r.nav().findBar()->edit()->clear();
            type(r.nav().findBar()->edit(), query);
            r.nav().findNext();
            QTRY_COMPARE(r.nav().currentHit(), 0);
            QCOMPARE(r.nav().hitCount(), qint64(1));
            QCOMPARE(currentPage(r.window()), 2);
        }
    }

    void chaptersAreFoundListedAndFollowTheReading()
    {
        Nav r;
        const QString path = r.file(QStringLiteral("c.txt"), book(20, {},
                                                                  {{0, QStringLiteral("第一章 开始")},
                                                                   {200, QStringLiteral("　　第二章　中间")},
                                                                   {600, QStringLiteral("第三章 结束")}}));
        QVERIFY(openBook(r.window(), path, false));
        ChapterListModel *model = r.nav().chapterModel();
        QTRY_COMPARE(model->rowCount(), 3);
        QCOMPARE(model->chapter(1).title, QStringLiteral("第二章　中间"));
        QCOMPARE(model->data(model->index(2, 1), Qt::DisplayRole).toInt(), 16);
        // The rules file was written with the defaults on first use.
        QCOMPARE(WholeFile::read(r.home.file(ChapterRules::fileName())).bytes, ChapterRules::defaultText().toUtf8());

        r.activate();
        QTest::keyClick(r.view(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(r.nav().pageTabs()->currentWidget()->objectName(), QStringLiteral("ChapterPane"));
        QTreeView *list = r.nav().chapterList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 0)).center());
        QTRY_COMPARE(currentPage(r.window()), 6);
        QCOMPARE(child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->currentIndex().row(), 5);
        QCOMPARE(list->currentIndex().row(), 1);
        // Reading on: the chapter being read is selected.
        selectPageRow(r.window(), 17);
        QTRY_COMPARE(currentPage(r.window()), 18);
        QCOMPARE(list->currentIndex().row(), 2);
        QVERIFY(!child<QLabel>(r.window(), QStringLiteral("ChapterHint"))->isVisible());

        // A book without headings, opened while the previous one's detection may still run: an
        // empty list and a hint, and nothing of the previous book comes in late.
        QVERIFY(openBook(r.window(), path, false) &&
                openBook(r.window(), r.file(QStringLiteral("x.txt"), book(30, {}, {{0, QStringLiteral("第一回")}})),
                         false));
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("none.txt"), book(3)), false));
        QTRY_VERIFY(!r.nav().detecting());
        QTest::qWait(100);
        QCOMPARE(model->rowCount(), 0);
        auto *hint = child<QLabel>(r.window(), QStringLiteral("ChapterHint"));
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains(QStringLiteral("没有找到章节标题")));
    }

    void rulesEditedInTheOptionsDialogAreWrittenAndUsed()
    {
        Nav r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("r.txt"), book(3)), false));
        QTRY_VERIFY(!r.nav().detecting());
        QCOMPARE(r.nav().chapterModel()->rowCount(), 0);
        const QString rules = QStringLiteral("# lines forty to forty-nine\n^line 4[0-9]$\n");
        ModalDialogs::setHook([&](QDialog &dialog) {
            auto &options = static_cast<OptionsDialog &>(dialog);
            if (DialogTestSupport::child<ChapterRulesTab>(options, "TabSheetChapters")->text() !=
                ChapterRules::defaultText())
                return int(QDialog::Rejected);
            DialogTestSupport::child<ChapterRulesTab>(options, "TabSheetChapters")->edit()->setPlainText(rules);
            return int(QDialog::Accepted);
        });
        r.action("M_Options")->trigger();
        QCOMPARE(WholeFile::read(r.home.file(ChapterRules::fileName())).bytes, rules.toUtf8());
        QTRY_COMPARE(r.nav().chapterModel()->rowCount(), 10);
        QCOMPARE(r.nav().chapterModel()->page(0), 1);

        // A rule that does not compile is named to the user; the others still work.
        MessageBoxRecorder boxes;
        ModalDialogs::setHook([&](QDialog &dialog) {
            DialogTestSupport::child<ChapterRulesTab>(dialog, "TabSheetChapters")
                ->edit()
                ->setPlainText(rules + QStringLiteral("(\n"));
            return int(QDialog::Accepted);
        });
        r.action("M_Options")->trigger();
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(boxes.requests.first().text.contains(u'('));
        QTRY_COMPARE(r.nav().chapterModel()->rowCount(), 10);
    }

    void manyHitsAreCountedExactlyButFewPlacesHeldAndNoneOnceTheBarCloses()
    {
        Nav r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("m.txt"), book(125)), false));
        auto *count = r.nav().findBar()->findChild<QLabel *>(QStringLiteral("FindCount"));
        r.nav().find();
        type(r.nav().findBar()->edit(), QStringLiteral("LINE"));
        r.nav().findNext();
        QTRY_COMPARE(r.nav().currentHit(), qint64(0));
        QCOMPARE(count->text(), QStringLiteral("1 / 5000"));
        QVERIFY(r.nav().heldHitPlaces() <= HitList::kMostHeld);
        // Back from the first wraps to the last; on again to the first.
        r.nav().findPrevious();
        QCOMPARE(count->text(), QStringLiteral("5000 / 5000"));
        QCOMPARE(r.nav().shownHit(), (TextHit{4999, 0, 4}));
        QTRY_COMPARE(currentPage(r.window()), 125);
        r.nav().findNext();
        QCOMPARE(count->text(), QStringLiteral("1 / 5000"));
        QTRY_COMPARE(currentPage(r.window()), 1);

        // Closed: the hits are let go. Opened again from page 90: counted again, and F3 goes to the
        // first hit of that page, Shift+F3 back from there.
        QTest::keyClick(r.nav().findBar()->edit(), Qt::Key_Escape);
        QCOMPARE(r.nav().heldHitPlaces(), qsizetype(0));
        QCOMPARE(r.nav().hitCount(), qint64(0));
        selectPageRow(r.window(), 89);
        QTRY_COMPARE(currentPage(r.window()), 90);
        r.nav().find();
        QTRY_COMPARE(r.nav().hitCount(), qint64(5000));
        r.nav().findNext();
        QCOMPARE(count->text(), QStringLiteral("3561 / 5000"));
        QCOMPARE(r.nav().shownHit(), (TextHit{3560, 0, 4}));
        r.nav().findPrevious();
        r.nav().findPrevious();
        QCOMPARE(count->text(), QStringLiteral("3559 / 5000"));
        QCOMPARE(r.nav().shownHit(), (TextHit{3558, 0, 4}));
        QTRY_COMPARE(currentPage(r.window()), 89);
        QVERIFY(r.nav().heldHitPlaces() <= HitList::kMostHeld);
    }

    void closingTheWindowDoesNotWaitForARunningDetection()
    {
        Nav r;
        // The detection's worker is held at its start until the test lets it go.
        struct Gate
        {
            QSemaphore entered;
            QSemaphore open;
            std::atomic<bool> left{false};
        };
        auto gate = std::make_shared<Gate>();
        r.nav().setWorkerGate([gate] {
            gate->entered.release();
            gate->open.tryAcquire(1, 60000);
            gate->left = true;
        });
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("c.txt"), book(20, {}, {{0, QStringLiteral("第一章")}})),
                         false));
        QVERIFY(gate->entered.tryAcquire(1, 60000));
        r.close();
        QVERIFY(!r.started());
        QVERIFY(!gate->left); // the window went while its detection was still held
        // Let go, the worker ends on its own, with nothing left to hand its chapters to.
        gate->open.release();
        NavigationController::workers()->waitForDone();
        QVERIFY(gate->left);
        QCoreApplication::processEvents();
    }

    void aDetectionRunningTooLongStopsWithANoteInTheChapterPane()
    {
        Nav r;
        const QString rule = QStringLiteral("^(.|.)*[。”]$");
        r.file(ChapterRules::fileName(), rule.toUtf8() + '\n');
        r.nav().setDetectionTimeLimit(std::chrono::milliseconds(0));
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("t.txt"), book(20, {}, {{0, QStringLiteral("第一章。")}})),
                         false));
        QTRY_VERIFY(!r.nav().detecting());
        auto *hint = child<QLabel>(r.window(), QStringLiteral("ChapterHint"));
        QVERIFY(!hint->isHidden());
        QCOMPARE(hint->text(),
                 QStringLiteral("查找章节标题用时太长，已停止，目录只列出此前找到的标题。\n最慢的规则：") + rule);
        // What it found before it stopped is listed.
        QCOMPARE(r.nav().chapterModel()->rowCount(), 1);
    }

    void goToTakesPageNumbersAndPercentagesAndExplainsBadInput()
    {
        Nav r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("g.txt"), book(30)), false));
        QString answer;
        ModalDialogs::setHook([&](QDialog &dialog) {
            static_cast<GoToDialog &>(dialog).edit()->setText(answer);
            return int(QDialog::Accepted);
        });
        answer = QStringLiteral("50%");
        r.action("M_GoToPage")->trigger();
        QTRY_COMPARE(currentPage(r.window()), 15);
        answer = QStringLiteral("27");
        r.action("M_GoToPage")->trigger();
        QTRY_COMPARE(currentPage(r.window()), 27);
        MessageBoxRecorder boxes;
        answer = QStringLiteral("31");
        r.action("M_GoToPage")->trigger();
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(boxes.requests.first().text.contains(QStringLiteral("1 到 30")));
        QCOMPARE(currentPage(r.window()), 27);
    }

    void readingKeysTurnPagesAndMoveByADisplayLine()
    {
        Nav r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("k.txt"), book(30)), false));
        r.activate();
        r.view()->setFocus();
        const int advance = textFont(r.window()).TextHeight + pageMsg(r.window()).LineSpacing;
        const int screen = r.view()->viewport()->height() - advance;
        int y = r.view()->verticalPosition();
        QTest::keyClick(r.view(), Qt::Key_Space);
        QCOMPARE(r.view()->verticalPosition(), y + screen);
        QTest::keyClick(r.view(), Qt::Key_PageDown);
        QCOMPARE(r.view()->verticalPosition(), y + 2 * screen);
        QTest::keyClick(r.view(), Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(r.view()->verticalPosition(), y + screen);
        y = r.view()->verticalPosition();
        QTest::keyClick(r.view(), Qt::Key_Down);
        QCOMPARE(r.view()->verticalPosition(), y + advance);
        QTest::keyClick(r.view(), Qt::Key_Up);
        QTest::keyClick(r.view(), Qt::Key_Up);
        QCOMPARE(r.view()->verticalPosition(), y - advance);
        QTest::keyClick(r.view(), Qt::Key_End);
        QTRY_COMPARE(currentPage(r.window()), 30);
        QTest::keyClick(r.view(), Qt::Key_Home);
        QTRY_COMPARE(currentPage(r.window()), 1);

        // Keys typed into the find bar stay there.
        r.nav().find();
        y = r.view()->verticalPosition();
        QTest::keyClick(r.nav().findBar()->edit(), Qt::Key_Space);
        QTest::keyClick(r.nav().findBar()->edit(), Qt::Key_End);
        QCOMPARE(r.nav().findBar()->text(), QStringLiteral(" "));
        QCOMPARE(r.view()->verticalPosition(), y);
        QCOMPARE(currentPage(r.window()), 1);
    }

    // Every page key goes through one handler: each key of the table, clicked on the page view,
    // moves the view by its amount and leaves the page across the middle of the view current.
    void pageKeysMoveTheViewAndTheCurrentPage()
    {
        Nav r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("p.txt"), book(30)), false));
        r.activate();
        r.view()->setFocus();
        PageView *view = r.view();
        const int advance = textFont(r.window()).TextHeight + pageMsg(r.window()).LineSpacing;
        const int screen = view->viewport()->height() - advance;
        const int pitch = view->pageSize().height() + PageView::kGap;
        const int last = view->verticalMaximum();
        struct Step
        {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int move; // pixels, or INT_MIN / INT_MAX for the first / last page
        };
        const Step steps[] = {
            {Qt::Key_End, Qt::NoModifier, INT_MAX},     {Qt::Key_Home, Qt::NoModifier, INT_MIN},
            {Qt::Key_PageDown, Qt::NoModifier, screen}, {Qt::Key_PageDown, Qt::NoModifier, screen},
            {Qt::Key_Space, Qt::NoModifier, screen},    {Qt::Key_Down, Qt::NoModifier, advance},
            {Qt::Key_Up, Qt::NoModifier, -advance},     {Qt::Key_Space, Qt::ShiftModifier, -screen},
            {Qt::Key_PageUp, Qt::NoModifier, -screen},  {Qt::Key_End, Qt::NoModifier, INT_MAX},
            {Qt::Key_PageUp, Qt::NoModifier, -screen},  {Qt::Key_Home, Qt::NoModifier, INT_MIN},
        };
        for (const Step &step : steps) {
            const int before = view->verticalPosition();
            QTest::keyClick(view, step.key, step.mods);
            if (step.move == INT_MIN) {
                QTRY_COMPARE(currentPage(r.window()), 1);
                continue;
            }
            if (step.move == INT_MAX) {
                QTRY_COMPARE(currentPage(r.window()), 30);
                continue;
            }
            const int y = std::clamp(before + step.move, 0, last);
            QCOMPARE(view->verticalPosition(), y);
            // The page across the middle line of the view.
            QCOMPARE(currentPage(r.window()), (y + view->viewport()->height() / 2 - PageView::kGap) / pitch + 1);
        }
    }
};

QTEST_MAIN(NavigationWindowTest)
#include "test_navigation_window.moc"
