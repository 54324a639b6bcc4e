/*
 * Checks the states that change the main window as a whole: the night palette, following a dark
 * desktop, and full screen. Actions are triggered as a user would, then palettes, grabbed pixels
 * and visibility are compared, and the window is closed and started again to see what was kept.
 * The windows of one Reader share a home folder, so Options.ini carries the state from one to the
 * next. The application palette is shared by the whole process, so the tests also check that it is
 * given back.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "reader/NightPaper.h"
#include "reader/PageView.h"
#include "settings/IniFile.h"
#include "window/OptionsDialog.h"
#include "window/TFrmPagelark.h"
#include "window/WindowRoom.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace ReaderAccess;

namespace {

QAction *action(TFrmPagelark &w, const char *name)
{
    return child<QAction>(w, QLatin1StringView(name));
}

// What the night palette must reach: the side panel, its lists and tabs, a menu, the tool bar, the
// find bar and the status bar.
QList<QWidget *> chrome(TFrmPagelark &w)
{
    return {child<QWidget>(w, QStringLiteral("Splitter1")),       child<QWidget>(w, QStringLiteral("RzListViewFiles")),
            child<QWidget>(w, QStringLiteral("RzListViewPages")), child<QWidget>(w, QStringLiteral("PageTabs")),
            child<QWidget>(w, QStringLiteral("M_Option")),        child<QWidget>(w, QStringLiteral("RzPanelTop")),
            child<QWidget>(w, QStringLiteral("FindBar")),         w.statusBar()};
}

// The colour the status bar shows well right of its panes' text.
QColor statusBarPixel(TFrmPagelark &w)
{
    // A grab paints the widget, so this shows the colour really drawn, where palette() gives only
    // the one that was set.
    const QImage shot = w.statusBar()->grab().toImage();
    return QColor(shot.pixel(shot.width() - 3, shot.height() / 2));
}

} // namespace

class WholeWindowTest : public QObject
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

    void nightPaperDarkensTheWholeWindowAndDayGivesTheDesktopBack()
    {
        // Taken before a window exists, because this is the palette that must be found again after
        // day returns and after each close.
        const QPalette desktop = QApplication::palette();
        const QColor paper = colorFromInt(NightPaper::kPaper);
        const QColor text = colorFromInt(NightPaper::kText);
        // With Start::Later the constructor shows no window, and the test starts each one itself.
        ReaderFixture::Reader r(ReaderFixture::Reader::Start::Later);
        {
            TFrmPagelark &w = r.start();
            // Makes sure the day colour differs from the paper, or the comparison after the switch
            // would prove nothing.
            QVERIFY(statusBarPixel(w) != paper);
            action(w, "M_NightPaper")->trigger();
            for (QWidget *part : chrome(w)) {
                // The message names the part that failed, which the line number alone would not
                // tell inside this loop.
                QVERIFY2(part->palette().color(QPalette::Window) == paper, qPrintable(part->objectName()));
                QCOMPARE(part->palette().color(QPalette::WindowText), text);
                QCOMPARE(part->palette().color(QPalette::Base), colorFromInt(NightPaper::kView));
                QCOMPARE(part->palette().color(QPalette::Text), text);
            }
            QCOMPARE(statusBarPixel(w), paper);
            // The tool bar's strip goes dark too.
            const QImage bar = child<QWidget>(w, QStringLiteral("RzPanelTop"))->grab().toImage();
            // Only a limit on the 0 to 255 lightness scale, so the strip need not have exactly the
            // paper's colour.
            QVERIFY(QColor(bar.pixel(bar.width() - 3, bar.height() / 2)).lightness() < 80);
            // Dialogs opened at night take it.
            {
                QDialog dialog(&w);
                QCOMPARE(dialog.palette().color(QPalette::Window), paper);
            }

            action(w, "M_NightPaper")->trigger();
            // By day the status bar is held to a fixed colour, while the page list and the
            // application go back to the desktop's palette.
            QCOMPARE(w.statusBar()->palette().color(QPalette::Window), colorFromInt(16183522));
            QCOMPARE(statusBarPixel(w), colorFromInt(16183522));
            QCOMPARE(child<QWidget>(w, QStringLiteral("RzListViewPages"))->palette().color(QPalette::Base),
                     desktop.color(QPalette::Base));
            QCOMPARE(QApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));
            // Night is switched on again before closing, so that the next window has a stored
            // night to start with.
            action(w, "M_NightPaper")->trigger();
            r.close();
        }
        // A closed window gives the desktop's palette back; a new one starts at night.
        QCOMPARE(QApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));
        {
            TFrmPagelark &w = r.start();
            QCOMPARE(statusBarPixel(w), paper);
            QCOMPARE(child<QWidget>(w, QStringLiteral("RzListViewFiles"))->palette().color(QPalette::Base),
                     colorFromInt(NightPaper::kView));
            r.close();
        }
        QCOMPARE(QApplication::palette().color(QPalette::Base), desktop.color(QPalette::Base));
    }

    // The expected night equals darkDesktop when following is on and storedNight when it is off.
    // The two inputs differ in each row, so using the wrong one always gives the wrong result.
    void nightPaperFollowsTheDesktopsSchemeWhenAsked_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("darkDesktop");
        QTest::addColumn<bool>("storedNight");
        QTest::addColumn<bool>("night");
        QTest::newRow("off: a dark desktop changes nothing") << false << true << false << false;
        QTest::newRow("off: night stays on a light desktop") << false << false << true << true;
        QTest::newRow("on: a dark desktop brings night") << true << true << false << true;
        QTest::newRow("on: a light desktop ends it") << true << false << true << false;
    }
    void nightPaperFollowsTheDesktopsSchemeWhenAsked()
    {
        QFETCH(bool, follow);
        QFETCH(bool, darkDesktop);
        QFETCH(bool, storedNight);
        QFETCH(bool, night);
        const QPalette desktop = QApplication::palette();
        // The dark desktop is imitated through the application palette. QPalette takes the button
        // colour first and the window colour second, so here the window is the dark 0x30 grey.
        if (darkDesktop)
            QApplication::setPalette(QPalette(QColor(0xE0, 0xE0, 0xE0), QColor(0x30, 0x30, 0x30)));
        // What the window must give back on closing: the imitated dark palette in two of the rows,
        // not the one saved in desktop.
        const QPalette started = QApplication::palette();
        // The settings file is written into the home folder by this callback, ahead of r.start(),
        // so that the window finds the values when it starts.
        ReaderFixture::Reader r(ReaderFixture::Reader::Start::Later, true, [&](TestFiles::TempAppHome &home) {
            QFile ini(home.file(QStringLiteral("Options.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[WINDOW]\r\nNightPaper=") + (storedNight ? "1" : "0") +
                      "\r\nFollowDarkMode=" + (follow ? "1" : "0") + "\r\n");
        });
        {
            TFrmPagelark &w = r.start();
            // The menu tick, the stored option and the palette must agree, as each could be
            // updated without the others.
            QCOMPARE(action(w, "M_NightPaper")->isChecked(), night);
            QCOMPARE(options(w).NightPaper, night);
            QCOMPARE(w.statusBar()->palette().color(QPalette::Window) == colorFromInt(NightPaper::kPaper), night);
            // Ticked in the options dialog (阅读器 tab), it acts at once.
            QString caption;
            // This hook returns a value, so QCOMPARE cannot be used in it. The caption is carried
            // out and compared after the dialog has closed.
            ModalDialogs::setHook([&](QDialog &d) {
                auto &dialog = static_cast<OptionsDialog &>(d);
                QCheckBox *box = DialogTestSupport::checkBox(dialog, "CheckFollowDarkMode");
                caption = box->text();
                box->setChecked(true);
                DialogTestSupport::button(dialog, "RzButton1")->click();
                return dialog.result();
            });
            trigger(w, QStringLiteral("M_Options"));
            // Cleared while caption still exists, since the hook holds a reference to it.
            ModalDialogs::setHook({});
            QCOMPARE(caption, QStringLiteral("跟随系统深色模式"));
            // From here on the desktop decides in each row: the first turns to night, the second
            // to day, and the last two stay as they were.
            QCOMPARE(action(w, "M_NightPaper")->isChecked(), darkDesktop);
            r.close();
        }
        QCOMPARE(QApplication::palette().color(QPalette::Window), started.color(QPalette::Window));
        // Put back by hand, because the window restores only what it found at its start and later
        // tests share this palette.
        QApplication::setPalette(desktop);
        IniFile ini(r.home.file(QStringLiteral("Options.ini")));
        // A missing key reads as "?", so it fails the comparison instead of being read from an
        // empty optional.
        QCOMPARE(ini.readValue("WINDOW", "FollowDarkMode").value_or("?"), QByteArray("1"));
    }

    void fullScreenShowsThePageAloneAndEscBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("sidePanel");
        QTest::newRow("side panel shown") << true;
        QTest::newRow("side panel hidden") << false;
    }
    void fullScreenShowsThePageAloneAndEscBringsTheWindowBack()
    {
        QFETCH(bool, sidePanel);
        ReaderFixture::Reader r(ReaderFixture::Reader::Start::Later);
        TFrmPagelark &w = r.start(QSize(1024, 700));
        QVERIFY(openBook(w, r.book(QStringLiteral("b.txt"), ReaderFixture::bookOfPages(3))));
        if (!sidePanel)
            action(w, "M_SidePanel")->trigger();
        QWidget *panel = child<QWidget>(w, QStringLiteral("Splitter1"));
        QWidget *bar = child<QWidget>(w, QStringLiteral("RzPanelTop"));
        // A splitter reports 0 for a hidden widget, so this width is compared later only when the
        // panel was shown.
        const int panelWidth = child<QSplitter>(w, QStringLiteral("RzSplitter1"))->sizes().value(0);
        QVERIFY(w.menuBar()->isVisible() && bar->isVisible() && w.statusBar()->isVisible());

        action(w, "M_FullScreen")->trigger();
        // The window system may change the state some time after the request, so the test waits
        // for it before looking at the parts.
        QTRY_VERIFY(w.isFullScreen());
        QVERIFY(w.menuBar()->isHidden());
        QVERIFY(bar->isHidden());
        QVERIFY(w.statusBar()->isHidden());
        QVERIFY(panel->isHidden());
        // Equal sizes mean that nothing else takes room in the window. The layout may need a few
        // events to get there.
        QTRY_COMPARE(pageView(w)->size(), w.size());
        // The commands' keys still act with the menu bar gone.
        QTest::keyClick(pageView(w), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(action(w, "M_NightPaper")->isChecked());
        // The second press switches night off again, so the rest runs by day.
        QTest::keyClick(pageView(w), Qt::Key_N, Qt::ControlModifier);

        // The pointer at the top edge brings the menu bar and the tool bar, below them they go.
        WindowRoom *room = w.findChild<WindowRoom *>();
        // The pointer is passed in directly as a global position, so no real mouse is moved. At
        // height 200, away from the edge, the bars must stay hidden.
        room->followPointer(w.mapToGlobal(QPoint(300, 200)));
        QVERIFY(w.menuBar()->isHidden());
        room->followPointer(w.mapToGlobal(QPoint(300, 0)));
        QVERIFY(w.menuBar()->isVisible());
        QVERIFY(bar->isVisible());
        QVERIFY(w.statusBar()->isHidden());
        // Height 40 is no longer the edge but still on the bars, so they must stay. Otherwise they
        // would vanish before a menu could be reached.
        room->followPointer(w.mapToGlobal(QPoint(300, 40)));
        QVERIFY(w.menuBar()->isVisible());
        room->followPointer(w.mapToGlobal(QPoint(300, 400)));
        QVERIFY(w.menuBar()->isHidden());
        QVERIFY(bar->isHidden());

        pageView(w)->setFocus();
        QTest::keyClick(pageView(w), Qt::Key_Escape);
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(!action(w, "M_FullScreen")->isChecked());
        QVERIFY(w.menuBar()->isVisible() && bar->isVisible() && w.statusBar()->isVisible());
        // Leaving full screen restores the panel as it was before, which for the second row means
        // it stays hidden.
        QCOMPARE(panel->isVisible(), sidePanel);
        QCOMPARE(action(w, "M_SidePanel")->isChecked(), sidePanel);
        if (sidePanel)
            QTRY_COMPARE(child<QSplitter>(w, QStringLiteral("RzSplitter1"))->sizes().value(0), panelWidth);
        // The same point hid the bars in full screen. In a normal window it must have no effect.
        room->followPointer(w.mapToGlobal(QPoint(300, 400)));
        QVERIFY(w.menuBar()->isVisible());
        // Esc outside full screen leaves the window as it is.
        QTest::keyClick(pageView(w), Qt::Key_Escape);
        QVERIFY(!w.isFullScreen());
    }

    void fullScreenKeepsTheSidePanelToComeBackTo()
    {
        // Closed in full screen: the side panel kept is the one before it, and comes back after.
        ReaderFixture::Reader r(ReaderFixture::Reader::Start::Later);
        {
            TFrmPagelark &w = r.start(QSize(1024, 700));
            action(w, "M_FullScreen")->trigger();
            QTRY_VERIFY(w.isFullScreen());
            r.close();
        }
        IniFile ini(r.home.file(QStringLiteral("Options.ini")));
        QCOMPARE(ini.readValue("WINDOW", "FullScreen").value_or("?"), QByteArray("1"));
        // The panel was hidden at the moment of closing, so storing its visible state would have
        // given 0.
        QCOMPARE(ini.readValue("WINDOW", "SidePanel").value_or("?"), QByteArray("1"));
        // The window is created without being shown, so that showAtStart() decides from the stored
        // FullScreen=1 how it appears.
        TFrmPagelark &w = r.create();
        w.showAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isFullScreen());
        QVERIFY(w.menuBar()->isHidden());
        QVERIFY(child<QWidget>(w, QStringLiteral("Splitter1"))->isHidden());
        // This window has not yet been seen outside full screen, so the panel's return can come
        // only from the stored setting.
        action(w, "M_FullScreen")->trigger();
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(child<QWidget>(w, QStringLiteral("Splitter1"))->isVisible());
        QVERIFY(w.statusBar()->isVisible());
    }
};

QTEST_MAIN(WholeWindowTest)
#include "test_whole_window.moc"
