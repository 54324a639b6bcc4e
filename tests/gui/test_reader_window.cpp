/*
 * Checks the main window while no book is open: its title, size, colours, menus, tool bar, lists
 * and status panes, and the steps traced from its creation to its destruction. Each test builds
 * its own window on a temporary home, finds the parts by object name and compares them with
 * literal values, so renaming an object or moving a menu entry fails a test here. The two closing
 * tests gather step names through a StepTrace observer. It is set before the window is built and
 * removed after the window is destroyed, so both ends of the window's life are recorded.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/StepTrace.h"
#include "reader/PageView.h"
#include "window/TFrmPagelark.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace ReaderAccess;

namespace {
// "caption" for an entry, "-" for a separator, "caption>" for a submenu.
QStringList entries(const QMenu *menu)
{
    // The list keeps the order of the menu's actions, so a comparison with it checks position as
    // well as wording.
    QStringList out;
    for (const QAction *a : menu->actions()) {
        // Separators are tested first and become "-" whatever text they carry; for the others a
        // non-null menu() is what marks a submenu.
        if (a->isSeparator())
            out << QStringLiteral("-");
        else
            out << a->text() + (a->menu() ? QStringLiteral(">") : QString());
    }
    return out;
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration on one object. The class has no fields, so a test cannot hand anything to the next
// one through it.
class ReaderWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test function.
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    // Runs after each test function, also when a failed QVERIFY or QCOMPARE has returned from it
    // early.
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    // The window colour number keeps red in its lowest byte, so 0xF6F0E2 reads backwards: red 0xE2
    // = 226, green 0xF0 = 240, blue 0xF6 = 246.
    void titleAndSize()
    {
        // Declared before the window so that it is destroyed after it: the window has its home
        // from construction to destruction. The other tests rely on the same order.
        TestFiles::TempAppHome home;
        TFrmPagelark w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Pagelark V3.1.0.0"));
        QCOMPARE(w.minimumSize(), QSize(720, 520));
        // Both sides are below the minimum, so the resize has to end at 720 x 520 and not at 300 x
        // 200.
        w.resize(300, 200);
        QCOMPARE(w.size(), QSize(720, 520));
        // 16183522 is 0xF6F0E2.
        QCOMPARE(w.palette().color(QPalette::Window), QColor(226, 240, 246));
        QCOMPARE(pageView(w)->viewColor(), QColor(157, 157, 157));
    }

    // Compares captions, including the mnemonics after "&" and the padding spaces of the top-level
    // entries. The object names of the same menus are checked in menuObjectNamesInOrder, so a new
    // entry usually means changing both tests.
    void menuTree()
    {
        TestFiles::TempAppHome home;
        TFrmPagelark w;
        QStringList top;
        for (QAction *a : w.menuBar()->actions())
            top << a->text();
        // The parentheses around the braced list are needed: without them the preprocessor would
        // split QCOMPARE's arguments at the commas inside the braces. Lists of one element do
        // without.
        QCOMPARE(top, (QStringList{QStringLiteral("  文件(&F) "), QStringLiteral("  书签(&M) "),
                                   QStringLiteral("  选项(&O) "), QStringLiteral("  应用(&A) "),
                                   QStringLiteral("  查找(&S) "), QStringLiteral("  帮助(&H) ")}));
        QCOMPARE(
            entries(child<QMenu>(w, QStringLiteral("M_File"))),
            (QStringList{QStringLiteral("选择文件(&O)"), QStringLiteral("打开文件夹(&F)"), QStringLiteral("-"),
                         QStringLiteral("另存为图片(&S)"), QStringLiteral("-"), QStringLiteral("历史记录 - 文件(&H)>"),
                         QStringLiteral("历史记录 - 文件夹(&L)>"), QStringLiteral("-"), QStringLiteral("退出(&X)")}));
        QCOMPARE(entries(child<QMenu>(w, QStringLiteral("M_Mark"))),
                 (QStringList{QStringLiteral("当前页设书签(&M)"), QStringLiteral("-"),
                              QStringLiteral("跳转到书签(&G)>"), QStringLiteral("删除所有书签(&D)")}));
        // The menu's own items first; the room and night paper commands behind a separator.
        QCOMPARE(entries(child<QMenu>(w, QStringLiteral("M_Option"))),
                 (QStringList{QStringLiteral("字体(&F)"), QStringLiteral("行间距(&H)"), QStringLiteral("设置(&O)"),
                              QStringLiteral("-"), QStringLiteral("显示侧栏(&P)"), QStringLiteral("全屏(&U)"),
                              QStringLiteral("夜间纸张(&N)"), QStringLiteral("-"), QStringLiteral("放大字体(&I)"),
                              QStringLiteral("缩小字体(&D)"), QStringLiteral("默认字号(&0)"), QStringLiteral("-"),
                              QStringLiteral("编码>")}));
        QCOMPARE(
            entries(child<QMenu>(w, QStringLiteral("M_Aplay"))),
            (QStringList{QStringLiteral("自动滚屏(&S)"), QStringLiteral("朗读(&R)"), QStringLiteral("停止朗读(&T)"),
                         QStringLiteral("-"), QStringLiteral("繁体转简体(&F)"), QStringLiteral("简体转繁体(&J)")}));
        QCOMPARE(entries(child<QMenu>(w, QStringLiteral("H3"))),
                 (QStringList{QStringLiteral("主页(&P)"), QStringLiteral("快捷键(&K)"), QStringLiteral("关于(&A)")}));
        // With no history and no bookmarks these menus are not empty but hold a single placeholder
        // entry.
        for (QMenu *sub :
             {child<QMenu>(w, QStringLiteral("M_HisFile")), child<QMenu>(w, QStringLiteral("M_HisFolder")),
              child<QMenu>(w, QStringLiteral("M_GoToMark")), child<QMenu>(w, QStringLiteral("PopupMenuMark"))}) {
            QCOMPARE(entries(sub), QStringList{QStringLiteral("无")});
            // The placeholder carries -1 as its data. An action without data would give 0 here, so
            // the check also proves that the value was set.
            QCOMPARE(sub->actions().first()->data().toInt(), -1);
        }
        // The shortcut is held by the action itself, so it does not show up in the captions
        // compared above.
        QCOMPARE(child<QAction>(w, QStringLiteral("M_SetMark"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
        QCOMPARE(entries(child<QMenu>(w, QStringLiteral("PopupMenuPages"))),
                 QStringList{QStringLiteral("当前页设书签")});
        QCOMPARE(entries(child<QMenu>(w, QStringLiteral("PopupMenuFiles"))),
                 (QStringList{QStringLiteral("阅读"), QStringLiteral("-"), QStringLiteral("外部打开"),
                              QStringLiteral("使用指定软件打开"), QStringLiteral("-"), QStringLiteral("移除"),
                              QStringLiteral("-"), QStringLiteral("属性")}));
    }

    // Each menu's items by object name, in order, whichever part builds them.
    void menuObjectNamesInOrder()
    {
        TestFiles::TempAppHome home;
        TFrmPagelark w;
        // Separators are actions too and have names of their own, such as N9 between M_OpenFolder
        // and M_SaveAs, so they appear in the expected lists.
        const auto names = [](const QMenu *menu) {
            QStringList out;
            for (const QAction *a : menu->actions())
                out << a->objectName();
            return out;
        };
        QStringList top;
        for (QAction *a : w.menuBar()->actions())
            top << a->objectName();
        // A menu and the action that opens it share one object name: M_File is found here as an
        // action and below as a QMenu. Look-ups must therefore give the type as well as the name.
        QCOMPARE(top, (QStringList{QStringLiteral("M_File"), QStringLiteral("M_Mark"), QStringLiteral("M_Option"),
                                   QStringLiteral("M_Aplay"), QStringLiteral("M_Find"), QStringLiteral("H3")}));
        // Each pair holds a menu's name and the names of its actions from top to bottom. Adding,
        // removing or moving an action means editing its row here.
        const QList<std::pair<const char *, QList<const char *>>> menus{
            {"M_File", {"M_Open", "M_OpenFolder", "N9", "M_SaveAs", "N1", "M_HisFile", "M_HisFolder", "N3", "M_Close"}},
            {"M_Mark", {"M_SetMark", "N11", "M_GoToMark", "M_DelAllMark"}},
            {"M_Option",
             {"M_Font", "M_LineSpace", "M_Options", "N_Room", "M_SidePanel", "M_FullScreen", "M_NightPaper", "N_Zoom",
              "M_ZoomIn", "M_ZoomOut", "M_ZoomReset", "N_Encoding", "M_Encoding"}},
            {"M_Encoding",
             {"M_Encoding_auto", "M_Encoding_gbk", "M_Encoding_gb18030", "M_Encoding_big5", "M_Encoding_utf-8",
              "M_Encoding_utf-16le", "M_Encoding_utf-16be"}},
            {"M_Aplay", {"M_AutoScroll", "M_Speak", "M_StopSpeaking", "N2", "M_FTJT", "M_JTFT"}},
            {"M_Find",
             {"M_FindText", "M_FindNext", "M_FindPrevious", "N_Find1", "M_GoToPage", "M_Chapters", "N_Find2",
              "M_NextChapter", "M_PreviousChapter", "M_Back", "M_Forward"}},
            {"H3", {"M_HomePage", "M_Shortcuts", "M_About"}},
            {"PopupMenuPages", {"PM_Mark"}},
            {"PopupMenuPageView", {"PM_SpeakHere", "N_PageView1", "PM_MarkHeading", "PM_NotHeading"}},
            {"PopupMenuChapters", {"PM_DetectChapters", "PM_ClearChapterVerdicts"}},
            {"PopupMenuFiles",
             {"PM_OpenTxt", "N6", "PM_OpenShell", "PM_OpenShellEx", "N7", "PM_CloseTxt", "N12", "PM_Prop"}},
        };
        for (const auto &[menu, expected] : menus) {
            QStringList want;
            for (const char *name : expected)
                want << QString::fromLatin1(name);
            // A mismatch ends the whole test function, so the menus after the first wrong one are
            // not compared in that run.
            QCOMPARE(names(child<QMenu>(w, QString::fromLatin1(menu))), want);
        }
    }

    void toolBarHintsAndRanges()
    {
        TestFiles::TempAppHome home;
        TFrmPagelark w;
        const QList<QPair<QString, QString>> hints = {
            {QStringLiteral("BtnOpen"), QStringLiteral("选择文件")},
            {QStringLiteral("BtnOpenFolder"), QStringLiteral("打开文件夹")},
            {QStringLiteral("BtnSaveAs"), QStringLiteral("另存为图片")},
            {QStringLiteral("BtnFont"), QStringLiteral("字体")},
            {QStringLiteral("BtnLineSpace"), QStringLiteral("行间距")},
            {QStringLiteral("BtnAutoScroll"), QStringLiteral("自动滚屏")},
            {QStringLiteral("BtnFirst"), QStringLiteral("第一页")},
            {QStringLiteral("BtnUp"), QStringLiteral("上一页")},
            {QStringLiteral("BtnDown"), QStringLiteral("下一页")},
            {QStringLiteral("RzToolButton3"), QStringLiteral("最后一页")},
            {QStringLiteral("BtnGoTo"), QStringLiteral("跳转到书签")},
            {QStringLiteral("BtnMark"), QStringLiteral("当前页设书签")},
        };
        for (const auto &[name, hint] : hints) {
            // Looked up with findChild and checked by hand, so that a failure prints which button
            // of the table is missing before the pointer is used.
            auto *b = w.findChild<QToolButton *>(name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->toolTip(), hint);
        }
        QCOMPARE(child<QToolButton>(w, QStringLiteral("BtnOpen"))->text(), QStringLiteral("选择文件"));
        QCOMPARE(child<QToolButton>(w, QStringLiteral("BtnOpen"))->size(), QSize(74, 54));
        QVERIFY(child<QToolButton>(w, QStringLiteral("BtnAutoScroll"))->isCheckable());
        // Name, tool tip and upper end of the range; the lower end is 0 for each slider and is
        // checked in the loop.
        const QList<std::tuple<QString, QString, int>> sliders = {
            {QStringLiteral("TrackBarFontSize"), QStringLiteral("字体大小"), 16},
            {QStringLiteral("TrackBarHJJ"), QStringLiteral("行间距"), 20},
            {QStringLiteral("TrackBarSpeed"), QStringLiteral("滚屏速度"), 4500},
        };
        for (const auto &[name, hint, max] : sliders) {
            auto *s = w.findChild<QSlider *>(name);
            QVERIFY2(s, qPrintable(name));
            QCOMPARE(s->toolTip(), hint);
            QCOMPARE(s->minimum(), 0);
            QCOMPARE(s->maximum(), max);
        }
        QCOMPARE(child<QWidget>(w, QStringLiteral("RzPanelTop"))->height(), 68);
    }

    void listColumnsAndStatusPanes()
    {
        TestFiles::TempAppHome home;
        TFrmPagelark w;
        QTreeWidget *files = child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"));
        QCOMPARE(files->headerItem()->text(0), QStringLiteral("文件"));
        QCOMPARE(files->headerItem()->text(1), QStringLiteral("大小"));
        QCOMPARE(files->columnWidth(0), 161);
        QCOMPARE(files->columnWidth(1), 55);
        // The alignment is a set of flags that may also hold a vertical part, so only the
        // right-align bit is tested.
        QVERIFY(files->headerItem()->textAlignment(1) & Qt::AlignRight);
        QCOMPARE(files->selectionMode(), QAbstractItemView::ExtendedSelection);
        QTableView *pages = child<QTableView>(w, QStringLiteral("RzListViewPages"));
        QCOMPARE(pages->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("页码"));
        QCOMPARE(pages->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("首行内容"));
        QCOMPARE(pages->columnWidth(1), 166);
        QCOMPARE(pages->selectionMode(), QAbstractItemView::SingleSelection);

        // The positions compared below come from the layout, so the window is shown first and the
        // test waits until it is on screen.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The panes are listed from left to right, which is not the order of their numbers: 1, 3,
        // 2, 4.
        QList<QLabel *> panes = {
            child<QLabel>(w, QStringLiteral("RzStatusPane1")), child<QLabel>(w, QStringLiteral("RzStatusPane3")),
            child<QLabel>(w, QStringLiteral("RzStatusPane2")), child<QLabel>(w, QStringLiteral("RzStatusPane4"))};
        // Starts below zero so that a first pane at x = 0 still passes the strict comparison.
        int lastX = -1;
        for (QLabel *pane : panes) {
            // Mapped to window coordinates, because x() alone would be relative to each label's
            // own parent.
            const int x = pane->mapTo(&w, QPoint(0, 0)).x();
            QVERIFY2(x > lastX, qPrintable(pane->objectName()));
            lastX = x;
        }
        QCOMPARE(w.statusBar()->objectName(), QStringLiteral("RzStatusBar1"));
        // The page list has the focus at the start. Activation may come after the window is
        // exposed, so the check polls; the cast gives both sides the same type, as QCOMPARE
        // requires.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pages));
    }

    // The hint follows the focus: it appears when the page view gets it and is cleared when the
    // page list takes over. The expected text ends in a space.
    void focusHintOnThePageView()
    {
        TestFiles::TempAppHome home;
        TFrmPagelark w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        pageView(w)->setFocus();
        QTRY_COMPARE(child<QLabel>(w, QStringLiteral("RzStatusPane2"))->text(),
                     QStringLiteral("可使用PageUp、PageDown键翻屏 "));
        child<QTableView>(w, QStringLiteral("RzListViewPages"))->setFocus();
        QTRY_COMPARE(child<QLabel>(w, QStringLiteral("RzStatusPane2"))->text(), QString());
    }

    void closingWithoutABookSavesSettingsThenHistories()
    {
        TestFiles::TempAppHome home;
        QStringList steps;
        // The lambda holds a reference to steps, so the observer must be removed before that list
        // goes out of scope.
        StepTrace::setObserver([&](const QString &s) { steps << s; });
        {
            TFrmPagelark w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The object lives in this thread, so the call runs directly and the window is already
            // hidden when it returns.
            QMetaObject::invokeMethod(w.findChild<QAction *>(QStringLiteral("M_Close")), "trigger");
            QVERIFY(!w.isVisible());
        }
        StepTrace::setObserver({});
        // The start traces five steps, so FormClose is expected at index 5: mid(0, 5) gives the
        // steps before it and mid(6) those after it.
        const int close = steps.indexOf(QStringLiteral("FormClose"));
        // Must hold before the list is cut: with -1, both calls to mid would return the whole
        // list.
        QVERIFY(close >= 0);
        const QStringList closing = steps.mid(close + 1);
        QCOMPARE(closing, (QStringList{QStringLiteral("SaveOptions"), QStringLiteral("SaveFileHistory"),
                                       QStringLiteral("SaveFolderHistory"), QStringLiteral("FormDestroy")}));
        const QStringList starting = steps.mid(0, close);
        QCOMPARE(starting, (QStringList{QStringLiteral("FormCreate"), QStringLiteral("LoadOptions"),
                                        QStringLiteral("LoadFileHistory"), QStringLiteral("LoadFolderHistory"),
                                        QStringLiteral("RegisterDropTargets")}));
    }

    // The window says it is closing before it stores what it keeps, so the reader stops taking
    // books before the slow part; once, however often the close is asked for.
    void closingIsAnnouncedOnceBeforeAnythingIsStored()
    {
        TestFiles::TempAppHome home;
        QStringList steps;
        StepTrace::setObserver([&](const QString &s) { steps << s; });
        {
            TFrmPagelark w;
            // The signal is written into the same list as the traced steps, which is what makes
            // their order comparable.
            connect(&w, &TFrmPagelark::closing, this, [&steps] { steps << QStringLiteral("closing"); });
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QMetaObject::invokeMethod(w.findChild<QAction *>(QStringLiteral("M_Close")), "trigger");
            QVERIFY(!w.isVisible());
            // Asks for a second close of the window that is already closed; this must not add
            // another "closing".
            w.close();
        }
        StepTrace::setObserver({});
        QCOMPARE(steps.count(QStringLiteral("closing")), 1);
        // The two entries must be neighbours, for example 5 and 6, so no other step is traced
        // between the announcement and FormClose.
        QCOMPARE(steps.indexOf(QStringLiteral("closing")) + 1, steps.indexOf(QStringLiteral("FormClose")));
    }
};

// Generates main(), so this source is built as a program of its own. The .moc include is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ReaderWindowTest)
#include "test_reader_window.moc"
