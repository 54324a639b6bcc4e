/*
 * Drives automatic scrolling through the reader's real window: toolbar button, menu action, timer,
 * speed slider, end of book and Escape key. Each test builds its own Reader, and those that need
 * text open small generated books of 40 source lines to a page. Where an exact position matters, a
 * test calls tickAutoScroll itself instead of waiting for the timer. verifyOn and verifyOff
 * compare the four signs of the state (timer, button, tooltip, menu text), which have to change
 * together.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "text/FileDigest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace ReaderAccess;
using ReaderFixture::bookOfPages;
using ReaderFixture::Reader;

namespace {
// A file-list row as the file list makes it: name, size text, full path in the user role.
void addFileRow(Reader &r, const QString &path)
{
    // The name is what follows the last slash, so /books/a.txt shows as a.txt. The size text is
    // fixed, not measured.
    auto *item = new QTreeWidgetItem({path.section(u'/', -1), QStringLiteral("1KB")});
    item->setData(0, Qt::UserRole, path);
    // The tree takes ownership of the item, so nothing here deletes it.
    child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->addTopLevelItem(item);
}

// QVERIFY and QCOMPARE return from this helper only: after a failure the test is marked failed,
// but the calling function goes on with its next line.
void verifyOff(Reader &r)
{
    QVERIFY(!child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->isActive());
    QVERIFY(!child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->isChecked());
    QCOMPARE(child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->toolTip(), QStringLiteral("自动滚屏"));
    QCOMPARE(child<QAction>(r.window(), QStringLiteral("M_AutoScroll"))->text(), QStringLiteral("自动滚屏(&S)"));
}

// Counterpart of verifyOff: tooltip and menu text now offer to cancel, so a control that changed
// its state but kept its caption fails here.
void verifyOn(Reader &r)
{
    QVERIFY(child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->isActive());
    QVERIFY(child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->isChecked());
    QCOMPARE(child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->toolTip(),
             QStringLiteral("取消自动滚屏"));
    QCOMPARE(child<QAction>(r.window(), QStringLiteral("M_AutoScroll"))->text(), QStringLiteral("取消自动滚屏(&S)"));
}

// Puts the view at the bottom, where the next tick has no line left to move to and has to choose
// between the next file and stopping. The book must be open first, as the maximum depends on its
// pages.
void toEnd(Reader &r)
{
    r.view()->setVerticalPosition(r.view()->verticalMaximum());
}
} // namespace

// Qt Test runs the private slots in the order of their declaration; a slot with a _data function
// runs once for each row that function adds.
class AutoScrollTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    void cleanup()
    {
        // Runs after each test and each data row, also when a check failed and the test returned
        // early.
        ReaderFixture::cleanupGuiTest();
    }
    void init()
    {
        // Runs before each test and each data row, so the German default set by
        // speedLabelUsesTheLocaleSeparator does not reach later tests. Labels such as 1.3Sec. need
        // the point as decimal separator.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void buttonWithNoBookStaysUp()
    {
        Reader r;
        // click() flips a checkable button before its handlers run, so verifyOff also proves that
        // the refused start put the button back up.
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        verifyOff(r);
        child<QAction>(r.window(), QStringLiteral("M_AutoScroll"))->trigger();
        verifyOff(r);
    }

    void buttonAndMenuToggleWithABook()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(3)), false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        verifyOn(r);
        QCOMPARE(child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->interval(), 1000);
        // Started by the button and stopped by the menu, then the other way round: both commands
        // work on one state.
        child<QAction>(r.window(), QStringLiteral("M_AutoScroll"))->trigger();
        verifyOff(r);
        child<QAction>(r.window(), QStringLiteral("M_AutoScroll"))->trigger();
        verifyOn(r);
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        verifyOff(r);
    }

    void tickMovesOneLineAdvance_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("step");
        // The step is the text height of 15 plus the spacing: 15 + 6 = 21, 15 + 0 = 15, 15 + 20 =
        // 35.
        QTest::newRow("spacing 6") << 6 << 21;
        QTest::newRow("spacing 0") << 0 << 15;
        QTest::newRow("spacing 20") << 20 << 35;
    }
    void tickMovesOneLineAdvance()
    {
        QFETCH(int, spacing);
        QFETCH(int, step);
        Reader r;
        // The interval is the slider position plus 500, so 500 gives 1000 ms.
        child<QSlider>(r.window(), QStringLiteral("TrackBarSpeed"))->setValue(500);
        QCOMPARE(child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->interval(), 1000);
        child<QSlider>(r.window(), QStringLiteral("TrackBarHJJ"))->setValue(spacing);
        // The steps in the table are built on this height. A font of another height fails here,
        // not later as a puzzling position.
        QCOMPARE(textFont(r.window()).TextHeight, 15);
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(20)), false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        // None of the steps divides 100, so the result shows that a tick adds to the position and
        // does not snap to a line: with spacing 6 it goes 100, 121, 142.
        r.view()->setVerticalPosition(100);
        tickAutoScroll(r.window());
        QCOMPARE(r.view()->verticalPosition(), 100 + step);
        tickAutoScroll(r.window());
        QCOMPARE(r.view()->verticalPosition(), 100 + 2 * step);
        verifyOn(r);
    }

    void theTimerItselfScrolls()
    {
        Reader r;
        // A small value lets the real timer deliver its ticks within the time QTRY_VERIFY waits.
        changeOptions(r.window(), [](Options &o) { o.ScrollSpeed = 5; });
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(20)), false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        // Runs the event loop until at least three steps of 21 are done. More ticks may arrive
        // before the condition is looked at again, so the next check asks only for a whole number
        // of steps.
        QTRY_VERIFY(r.view()->verticalPosition() >= 3 * 21);
        QCOMPARE(r.view()->verticalPosition() % 21, 0);
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        const int stopped = r.view()->verticalPosition();
        // The wait runs the event loop, so a timer that was still active could fire and move the
        // view.
        QTest::qWait(30);
        QCOMPARE(r.view()->verticalPosition(), stopped);
    }

    void noTickWhileAModalDialogIsUp()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(20)), false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        QDialog modal(&r.window());
        modal.setModal(true);
        // show() returns at once although the dialog is modal; exec() would hold the test in a
        // loop of its own.
        modal.show();
        QCOMPARE(QApplication::activeModalWidget(), &modal);
        tickAutoScroll(r.window());
        QCOMPARE(r.view()->verticalPosition(), 0);
        modal.hide();
        // The tick under the dialog was dropped, not saved up: this one moves the view by 21, not
        // 42.
        tickAutoScroll(r.window());
        QCOMPARE(r.view()->verticalPosition(), 21);
    }

    void endOfBookStops_data()
    {
        QTest::addColumn<bool>("autoOpenNext");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("openLast");
        // Each row takes away one thing the step into a next file needs: a row after the open one,
        // the option, or the open book's own row in the list.
        QTest::newRow("last file of the list") << true << true << true;
        QTest::newRow("AutoOpenNext off") << false << true << false;
        QTest::newRow("open book not in the list") << true << false << false;
    }
    void endOfBookStops()
    {
        QFETCH(bool, autoOpenNext);
        QFETCH(bool, listed);
        QFETCH(bool, openLast);
        Reader r;
        MessageBoxRecorder boxes;
        changeOptions(r.window(), [&](Options &o) { o.AutoOpenNext = autoOpenNext; });
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(3, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(3, "b"));
        if (listed) {
            addFileRow(r, a);
            addFileRow(r, b);
        } else {
            // The list still holds b, so this case differs from an empty list: there is a file to
            // open, but no row to count from.
            addFileRow(r, b);
        }
        const QString open = openLast ? b : a;
        QVERIFY(openBook(r.window(), open, false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        toEnd(r);
        const int end = r.view()->verticalPosition();
        // If the whole book fitted the view, the end would be 0 and the unchanged position below
        // would prove nothing.
        QVERIFY(end > 0);
        tickAutoScroll(r.window());
        verifyOff(r);
        QCOMPARE(openBookPath(r.window()), open);
        QCOMPARE(r.view()->verticalPosition(), end);
        QVERIFY(boxes.requests.isEmpty());
    }

    void nextFileOpensAtItsFirstPageAndScrollingGoesOn()
    {
        Reader r;
        MessageBoxRecorder boxes;
        // The page counts 3, 6 and 2 differ, so the count of 6 checked later can only come from b.
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(3, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(6, "b"));
        const QString c = r.file(QStringLiteral("c.txt"), bookOfPages(2, "c"));
        // b was last read on page 4 (source line 120): the next-file open must not go there.
        QFile marks(r.home.file(QStringLiteral("Data/Mark.dat")));
        QVERIFY(marks.open(QIODevice::WriteOnly));
        marks.write(fileDigest(b).toLatin1() + "=^0/120\r\n");
        marks.close();
        for (const QString &p : {a, b, c})
            addFileRow(r, p);
        QVERIFY(openBook(r.window(), a, false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        toEnd(r);
        tickAutoScroll(r.window());
        QCOMPARE(openBookPath(r.window()), b);
        QCOMPARE(pages(r.window()).pageCount(), 6);
        QCOMPARE(child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->currentItem(),
                 child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->topLevelItem(1));
        // A single selected row shows that the row of a was given up when the row of b became
        // current.
        QCOMPARE(child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->selectedItems().size(), 1);
        QCOMPARE(currentPage(r.window()), 1);
        QCOMPARE(r.view()->verticalPosition(), 0);
        verifyOn(r);
        // One more tick shows that scrolling really works in the new book and is not merely
        // displayed as on.
        tickAutoScroll(r.window());
        QCOMPARE(r.view()->verticalPosition(), 21);
        QVERIFY(boxes.requests.isEmpty());
    }

    void failedOpenOfTheNextFileStops()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(3));
        // This path is only put together and no file is written to it, so opening the second row
        // has to fail.
        const QString gone = r.home.file(QStringLiteral("gone.txt"));
        addFileRow(r, a);
        addFileRow(r, gone);
        QVERIFY(openBook(r.window(), a, false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        toEnd(r);
        tickAutoScroll(r.window());
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("无法打开文件\r\n") + gone);
        // Scrolling has to end with the failure; if it went on, each further tick at the end of a
        // would bring up the message again.
        verifyOff(r);
        QCOMPARE(openBookPath(r.window()), a);
    }

    // The copy has the same bytes as a and therefore the same digest. The attempt leaves a open at
    // its end, shows no message and keeps scrolling on, so the next tick meets the same situation
    // again.
    void identicalNextFileIsTriedOnEveryTick()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(3));
        const QString copy = r.file(QStringLiteral("copy.txt"), bookOfPages(3));
        addFileRow(r, a);
        addFileRow(r, copy);
        QVERIFY(openBook(r.window(), a, false));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        toEnd(r);
        const int end = r.view()->verticalPosition();
        for (int tick = 0; tick < 3; ++tick) {
            // Row 0 is made current before each tick, so finding row 1 afterwards proves that this
            // very tick moved the selection.
            child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))
                ->setCurrentItem(child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->topLevelItem(0));
            tickAutoScroll(r.window());
            QCOMPARE(openBookPath(r.window()), a);
            QCOMPARE(child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->currentItem(),
                     child<QTreeWidget>(r.window(), QStringLiteral("RzListViewFiles"))->topLevelItem(1));
            QCOMPARE(r.view()->verticalPosition(), end);
            verifyOn(r);
        }
        QVERIFY(boxes.requests.isEmpty());
    }

    void speedSliderSetsIntervalAndLabel_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // The label shows the interval in seconds with at most one decimal, halves rounded up:
        // position 250 is 750 ms and reads 0.8, position 949 is 1449 ms and reads 1.4. A zero
        // decimal is dropped, so 5000 ms reads 5Sec.
        QTest::newRow("0") << 0 << QStringLiteral("0.5Sec.");
        QTest::newRow("800") << 800 << QStringLiteral("1.3Sec.");
        QTest::newRow("4500") << 4500 << QStringLiteral("5Sec.");
        QTest::newRow("half: 750 ms rounds up") << 250 << QStringLiteral("0.8Sec.");
        QTest::newRow("half: 1250 ms rounds up") << 750 << QStringLiteral("1.3Sec.");
        QTest::newRow("1449 ms") << 949 << QStringLiteral("1.4Sec.");
        QTest::newRow("1000 ms") << 500 << QStringLiteral("1Sec.");
    }
    void speedSliderSetsIntervalAndLabel()
    {
        QFETCH(int, position);
        QFETCH(QString, label);
        Reader r;
        // QSlider reports only a change of value. Moving it somewhere else first makes the next
        // call a real change even if the slider already stood at the wanted position.
        child<QSlider>(r.window(), QStringLiteral("TrackBarSpeed"))->setValue(position == 0 ? 1 : 0);
        child<QSlider>(r.window(), QStringLiteral("TrackBarSpeed"))->setValue(position);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label3"))->text(), label);
        QCOMPARE(child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->interval(), position + 500);
        QCOMPARE(autoScrollInterval(r.window()), position + 500);
    }

    void speedLabelUsesTheLocaleSeparator()
    {
        // Set before the window is made, so the window never works under the English default from
        // init.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Reader r;
        child<QSlider>(r.window(), QStringLiteral("TrackBarSpeed"))->setValue(800);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label3"))->text(), QStringLiteral("1,3Sec."));
    }

    void guardedSpeedChangeOnlyUpdatesTheLabel()
    {
        Reader r;
        // Read before the quiet change, because 4500 would otherwise mean an interval of 4500 +
        // 500 = 5000 ms, the value the label goes on to show.
        const int interval = child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->interval();
        setSliderQuietly(r.window(), QStringLiteral("TrackBarSpeed"), 4500);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label3"))->text(), QStringLiteral("5Sec."));
        QCOMPARE(child<QTimer>(r.window(), QStringLiteral("TimerScroll"))->interval(), interval);
    }

    void escapeStopsOnlyARunningAutoScroll()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(3)), false));
        QApplication::setActiveWindow(&r.window());
        r.view()->setFocus();
        // Focus can arrive only after events have run, so this waits for it instead of checking
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(r.view()));
        // The key stops scrolling but does not toggle it as the button does: pressed while
        // scrolling is off, it has to leave it off.
        QTest::keyClick(r.view(), Qt::Key_Escape);
        verifyOff(r);
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->click();
        verifyOn(r);
        QTest::keyClick(r.view(), Qt::Key_Escape);
        verifyOff(r);
    }
};

// Supplies main with a QApplication and runs the slots. The class with Q_OBJECT lives in this
// source file, so its moc output has to be included after the class definition.
QTEST_MAIN(AutoScrollTest)
#include "test_autoscroll.moc"
