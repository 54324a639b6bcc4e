#include "GuiTestSupport.h"
#include "ReaderWindowFixture.h"
#include "text/FileDigest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {
using Reader = ReaderWindowFixture;

void verifyOff(Reader &r)
{
    QVERIFY(!r.window.TimerScroll->isActive());
    QVERIFY(!r.window.BtnAutoScroll->isChecked());
    QCOMPARE(r.window.BtnAutoScroll->toolTip(), QStringLiteral("自动滚屏"));
    QCOMPARE(r.window.M_AutoScroll->text(), QStringLiteral("自动滚屏(&S)"));
}

void verifyOn(Reader &r)
{
    QVERIFY(r.window.TimerScroll->isActive());
    QVERIFY(r.window.BtnAutoScroll->isChecked());
    QCOMPARE(r.window.BtnAutoScroll->toolTip(), QStringLiteral("取消自动滚屏"));
    QCOMPARE(r.window.M_AutoScroll->text(), QStringLiteral("取消自动滚屏(&S)"));
}

void toEnd(Reader &r)
{
    r.view()->setVerticalPosition(r.view()->verticalMaximum());
}
} // namespace

class AutoScrollTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareGuiTestApplication();
    }
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void buttonWithNoBookStaysUp()
    {
        Reader r;
        r.window.BtnAutoScroll->click();
        verifyOff(r);
        r.window.M_AutoScroll->trigger();
        verifyOff(r);
    }

    void buttonAndMenuToggleWithABook()
    {
        Reader r;
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("a.txt"), Reader::bookOfPages(3)), false));
        r.window.BtnAutoScroll->click();
        verifyOn(r);
        QCOMPARE(r.window.TimerScroll->interval(), 1000);
        r.window.M_AutoScroll->trigger();
        verifyOff(r);
        r.window.M_AutoScroll->trigger();
        verifyOn(r);
        r.window.BtnAutoScroll->click();
        verifyOff(r);
    }

    void tickMovesOneLineAdvance_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("step");
        QTest::newRow("spacing 6") << 6 << 21;
        QTest::newRow("spacing 0") << 0 << 15;
        QTest::newRow("spacing 20") << 20 << 35;
    }
    void tickMovesOneLineAdvance()
    {
        QFETCH(int, spacing);
        QFETCH(int, step);
        Reader r;
        r.window.TrackBarSpeed->setValue(500);
        QCOMPARE(r.window.TimerScroll->interval(), 1000);
        r.window.TrackBarHJJ->setValue(spacing);
        QCOMPARE(r.window.LineFonts[1].TextHeight, 15);
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("a.txt"), Reader::bookOfPages(20)), false));
        r.window.BtnAutoScroll->click();
        r.view()->setVerticalPosition(100);
        r.window.TimerScrollTimer();
        QCOMPARE(r.view()->verticalPosition(), 100 + step);
        r.window.TimerScrollTimer();
        QCOMPARE(r.view()->verticalPosition(), 100 + 2 * step);
        verifyOn(r);
    }

    void theTimerItselfScrolls()
    {
        Reader r;
        r.window.setTimerScrollInterval(5);
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("a.txt"), Reader::bookOfPages(20)), false));
        r.window.BtnAutoScroll->click();
        QTRY_VERIFY(r.view()->verticalPosition() >= 3 * 21);
        QCOMPARE(r.view()->verticalPosition() % 21, 0);
        r.window.BtnAutoScroll->click();
        const int stopped = r.view()->verticalPosition();
        QTest::qWait(30);
        QCOMPARE(r.view()->verticalPosition(), stopped);
    }

    void noTickWhileAModalDialogIsUp()
    {
        Reader r;
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("a.txt"), Reader::bookOfPages(20)), false));
        r.window.BtnAutoScroll->click();
        QDialog modal(&r.window);
        modal.setModal(true);
        modal.show();
        QCOMPARE(QApplication::activeModalWidget(), &modal);
        r.window.TimerScrollTimer();
        QCOMPARE(r.view()->verticalPosition(), 0);
        modal.hide();
        r.window.TimerScrollTimer();
        QCOMPARE(r.view()->verticalPosition(), 21);
    }

    void endOfBookStops_data()
    {
        QTest::addColumn<bool>("autoOpenNext");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("openLast");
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
        r.window.AutoOpenNext = autoOpenNext;
        const QString a = r.file(QStringLiteral("a.txt"), Reader::bookOfPages(3, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), Reader::bookOfPages(3, "b"));
        if (listed) {
            r.addFileRow(a);
            r.addFileRow(b);
        } else {
            r.addFileRow(b);
        }
        const QString open = openLast ? b : a;
        QVERIFY(r.window.OpenBook(open, false));
        r.window.BtnAutoScroll->click();
        toEnd(r);
        const int end = r.view()->verticalPosition();
        QVERIFY(end > 0);
        r.window.TimerScrollTimer();
        verifyOff(r);
        QCOMPARE(r.window.openBookPath(), open);
        QCOMPARE(r.view()->verticalPosition(), end);
        QVERIFY(boxes.requests.isEmpty());
    }

    void nextFileOpensAtItsFirstPageAndScrollingGoesOn()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString a = r.file(QStringLiteral("a.txt"), Reader::bookOfPages(3, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), Reader::bookOfPages(6, "b"));
        const QString c = r.file(QStringLiteral("c.txt"), Reader::bookOfPages(2, "c"));
        // b was last read on page 4 (source line 120): the next-file open must not go there.
        QFile marks(r.home.file(QStringLiteral("Data/Mark.dat")));
        QVERIFY(marks.open(QIODevice::WriteOnly));
        marks.write(FileDigest(b).toLatin1() + "=^0/120\r\n");
        marks.close();
        for (const QString &p : {a, b, c})
            r.addFileRow(p);
        QVERIFY(r.window.OpenBook(a, false));
        r.window.BtnAutoScroll->click();
        toEnd(r);
        r.window.TimerScrollTimer();
        QCOMPARE(r.window.openBookPath(), b);
        QCOMPARE(r.window.pages().pageCount(), 6);
        QCOMPARE(r.window.RzListViewFiles->currentItem(), r.window.RzListViewFiles->topLevelItem(1));
        QCOMPARE(r.window.RzListViewFiles->selectedItems().size(), 1);
        QCOMPARE(r.window.CurrentPage, 1);
        QCOMPARE(r.view()->verticalPosition(), 0);
        verifyOn(r);
        r.window.TimerScrollTimer();
        QCOMPARE(r.view()->verticalPosition(), 21);
        QVERIFY(boxes.requests.isEmpty());
    }

    void failedOpenOfTheNextFileStops()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString a = r.file(QStringLiteral("a.txt"), Reader::bookOfPages(3));
        const QString gone = r.home.file(QStringLiteral("gone.txt"));
        r.addFileRow(a);
        r.addFileRow(gone);
        QVERIFY(r.window.OpenBook(a, false));
        r.window.BtnAutoScroll->click();
        toEnd(r);
        r.window.TimerScrollTimer();
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("无法打开文件\r\n") + gone);
        verifyOff(r);
        QCOMPARE(r.window.openBookPath(), a);
    }

    void identicalNextFileIsTriedOnEveryTick()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString a = r.file(QStringLiteral("a.txt"), Reader::bookOfPages(3));
        const QString copy = r.file(QStringLiteral("copy.txt"), Reader::bookOfPages(3));
        r.addFileRow(a);
        r.addFileRow(copy);
        QVERIFY(r.window.OpenBook(a, false));
        r.window.BtnAutoScroll->click();
        toEnd(r);
        const int end = r.view()->verticalPosition();
        for (int tick = 0; tick < 3; ++tick) {
            r.window.RzListViewFiles->setCurrentItem(r.window.RzListViewFiles->topLevelItem(0));
            r.window.TimerScrollTimer();
            QCOMPARE(r.window.openBookPath(), a);
            QCOMPARE(r.window.RzListViewFiles->currentItem(), r.window.RzListViewFiles->topLevelItem(1));
            QCOMPARE(r.view()->verticalPosition(), end);
            verifyOn(r);
        }
        QVERIFY(boxes.requests.isEmpty());
    }

    void speedSliderSetsIntervalAndLabel_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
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
        r.window.TrackBarSpeed->setValue(position == 0 ? 1 : 0);
        r.window.TrackBarSpeed->setValue(position);
        QCOMPARE(r.window.Label3->text(), label);
        QCOMPARE(r.window.TimerScroll->interval(), position + 500);
        QCOMPARE(r.window.timerScrollInterval(), position + 500);
    }

    void speedLabelUsesTheLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Reader r;
        r.window.TrackBarSpeed->setValue(800);
        QCOMPARE(r.window.Label3->text(), QStringLiteral("1,3Sec."));
    }

    void guardedSpeedChangeOnlyUpdatesTheLabel()
    {
        Reader r;
        const int interval = r.window.TimerScroll->interval();
        r.window.TrackBarSpeedTag = -1;
        r.window.TrackBarSpeed->setValue(4500);
        r.window.TrackBarSpeedTag = 0;
        QCOMPARE(r.window.Label3->text(), QStringLiteral("5Sec."));
        QCOMPARE(r.window.TimerScroll->interval(), interval);
    }

    void escapeStopsOnlyARunningAutoScroll()
    {
        Reader r;
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("a.txt"), Reader::bookOfPages(3)), false));
        QApplication::setActiveWindow(&r.window);
        r.view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(r.view()));
        QTest::keyClick(r.view(), Qt::Key_Escape);
        verifyOff(r);
        r.window.BtnAutoScroll->click();
        verifyOn(r);
        QTest::keyClick(r.view(), Qt::Key_Escape);
        verifyOff(r);
    }
};

QTEST_MAIN(AutoScrollTest)
#include "test_autoscroll.moc"
