#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "library/FileListController.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "reader/NightPaper.h"
#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"
#include "reader/WindowRoom.h"
#include "settings/IniFile.h"
#include "settings/OptionsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>
#include <memory>

namespace {

// Windows started one after another over the same program folder, as a reader restarts.
struct Restarts
{
    TestFiles::TempAppHome home;
    QTemporaryDir books;
    std::unique_ptr<TFrmPagelark> window;

    TFrmPagelark &start(const QSize &size = QSize(1000, 700))
    {
        window = ReaderFixture::startWindow(size);
        return *window;
    }
    void close()
    {
        window->close();
        window.reset();
    }
    QString book(const QString &name, int pages)
    {
        return TestFiles::write(books, name, ReaderFixture::bookOfPages(pages, name.toLatin1()));
    }
    QByteArray stored(const char *section, const char *key) const
    {
        return IniFile(home.file(QStringLiteral("Options.ini"))).readValue(section, key).value_or("<missing>");
    }
};

QStringList fileRows(const TFrmPagelark &w)
{
    QStringList out;
    for (int i = 0; i < w.RzListViewFiles->topLevelItemCount(); ++i)
        out << FileListController::rowPath(w.RzListViewFiles->topLevelItem(i));
    return out;
}

QAction *action(TFrmPagelark &w, const char *name)
{
    auto *a = w.findChild<QAction *>(QLatin1StringView(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}


} // namespace

class ReadingComfortTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareGuiTestApplication();
    }

    void lastBookComesBackAtItsPlaceWithItsFolder()
    {
        Restarts r;
        const QString a = r.book(QStringLiteral("a.txt"), 2);
        const QString b = r.book(QStringLiteral("b.txt"), 60);
        const QString c = r.book(QStringLiteral("c.txt"), 3);
        r.book(QStringLiteral("notes.dat"), 1);
        {
            TFrmPagelark &w = r.start();
            QVERIFY(w.OpenBook(b, false));
            w.GoToPage(40);
            QTRY_COMPARE(w.CurrentPage, 41);
            r.close();
        }
        QCOMPARE(r.stored("VIEWER", "ReopenLastBook"), QByteArray("1"));
        {
            MessageBoxRecorder boxes;
            TFrmPagelark &w = r.start();
            QTRY_COMPARE(w.openBookPath(), b);
            QTRY_COMPARE(w.CurrentPage, 41);
            QCOMPARE(fileRows(w), (QStringList{a, b, c}));
            QCOMPARE(FileListController::rowPath(w.RzListViewFiles->currentItem()), b);
            QVERIFY(boxes.requests.isEmpty());
            // The option, off in the options dialog, is stored when the dialog closes with OK.
            QString caption;
            bool shownOn = false;
            bool onReaderTab = false;
            ModalDialogs::setHook([&](QDialog &d) {
                auto &dialog = static_cast<OptionsDialog &>(d);
                dialog.show();
                caption = DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->text();
                shownOn = DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->isChecked();
                onReaderTab = DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->parentWidget() == DialogTestSupport::child<QWidget>(dialog, "TabSheet3");
                DialogTestSupport::checkBox(dialog, "CheckReopenLastBook")->setChecked(false);
                DialogTestSupport::button(dialog, "RzButton1")->click();
                return dialog.result();
            });
            w.M_OptionsClick();
            ModalDialogs::setHook({});
            QCOMPARE(caption, QStringLiteral("启动时打开上次阅读的书"));
            QVERIFY(shownOn);
            QVERIFY(onReaderTab);
            QCOMPARE(r.stored("VIEWER", "ReopenLastBook"), QByteArray("0"));
            r.close();
        }
        {
            TFrmPagelark &w = r.start();
            QTest::qWait(50);
            QCOMPARE(w.openBookPath(), QString());
            QCOMPARE(w.RzListViewFiles->topLevelItemCount(), 0);
            QCOMPARE(w.pages().pageCount(), 0);
            r.close();
        }
    }

    void missingLastBookOpensNothingAndSaysNothing()
    {
        Restarts r;
        const QString b = r.book(QStringLiteral("b.txt"), 3);
        {
            TFrmPagelark &w = r.start();
            QVERIFY(w.OpenBook(b, false));
            r.close();
        }
        QVERIFY(QFile::remove(b));
        MessageBoxRecorder boxes;
        TFrmPagelark &w = r.start();
        QTest::qWait(50);
        QCOMPARE(w.openBookPath(), QString());
        QCOMPARE(w.RzListViewFiles->topLevelItemCount(), 0);
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(w.FileHistory.entries(), QStringList{b});
    }

    void sidePanelAndFullScreenToggleAndAreRemembered()
    {
        Restarts r;
        {
            TFrmPagelark &w = r.start(QSize(1024, 700));
            QAction *side = action(w, "M_SidePanel");
            QAction *full = action(w, "M_FullScreen");
            QCOMPARE(side->shortcut(), QKeySequence(Qt::Key_F9));
            QCOMPARE(full->shortcut(), QKeySequence(Qt::Key_F11));
            // Behind a separator, after the menu's own items.
            const QList<QAction *> items = w.M_Option->actions();
            const qsizetype at = items.indexOf(side);
            QVERIFY(at > items.indexOf(w.findChild<QAction *>(QStringLiteral("M_Options"))));
            QVERIFY(items.at(at - 1)->isSeparator());
            QVERIFY(items.indexOf(full) > at);

            const int viewWidth = w.ScrollBoxPages->width();
            side->trigger();
            QVERIFY(w.Splitter1->isHidden());
            QTRY_VERIFY(w.ScrollBoxPages->width() > viewWidth + 200);
            QVERIFY(!side->isChecked());
            side->trigger();
            QVERIFY(w.Splitter1->isVisible());
            QTRY_COMPARE(w.ScrollBoxPages->width(), viewWidth);
            side->trigger();

            full->trigger();
            QTRY_VERIFY(w.isFullScreen());
            QVERIFY(full->isChecked());
            full->trigger();
            QTRY_VERIFY(!w.isFullScreen());
            full->trigger();
            QTRY_VERIFY(w.isFullScreen());
            r.close();
        }
        QCOMPARE(r.stored("WINDOW", "SidePanel"), QByteArray("0"));
        QCOMPARE(r.stored("WINDOW", "FullScreen"), QByteArray("1"));
        {
            r.window = std::make_unique<TFrmPagelark>();
            TFrmPagelark &w = *r.window;
            QVERIFY(w.Splitter1->isHidden());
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
            r.window = std::make_unique<TFrmPagelark>();
            r.window->showAtStart();
            QVERIFY(QTest::qWaitForWindowExposed(r.window.get()));
            QTRY_VERIFY(r.window->isMaximized());
            r.window->showNormal();
            QTRY_VERIFY(!r.window->isMaximized());
            r.window->setGeometry(QRect(30, 40, 760, 560));
            QTRY_COMPARE(r.window->geometry(), QRect(30, 40, 760, 560));
            r.window->RzSplitter1->setSizes({300, 452});
            r.window->Splitter1->setSizes({200, 290});
            QTRY_COMPARE(r.window->RzSplitter1->sizes().value(0), 300);
            r.close();
        }
        const std::pair<const char *, QByteArray> keys[] = {
            {"Left", "30"},     {"Top", "40"},       {"Width", "760"},          {"Height", "560"},
            {"Maximized", "0"}, {"FullScreen", "0"}, {"SidePanelWidth", "300"}, {"FileListHeight", "200"},
            {"SidePanel", "1"}, {"NightPaper", "0"},
        };
        for (const auto &[key, value] : keys)
            QCOMPARE(r.stored("WINDOW", key), value);
        {
            r.window = std::make_unique<TFrmPagelark>();
            TFrmPagelark &w = *r.window;
            w.showAtStart();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.isMaximized());
            QCOMPARE(w.geometry(), QRect(30, 40, 760, 560));
            QTRY_COMPARE(w.RzSplitter1->sizes().value(0), 300);
            QCOMPARE(w.Splitter1->sizes().value(0), 200);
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
        r.window.resize(1024, 700);
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("b.txt"), ReaderFixture::bookOfPages(3)), false));
        PageView *view = r.window.ScrollBoxPages;
        QTRY_VERIFY(view->surfaceRect(0).right() < view->viewport()->width());
        QVERIFY(view->surfaceRect(0).left() >= 0);
        // The page list's first-line column takes the width the page-number column leaves.
        QTreeView *pages = r.window.RzListViewPages;
        QTRY_COMPARE(pages->columnWidth(0) + pages->columnWidth(1), pages->viewport()->width());
        QVERIFY(pages->columnWidth(1) > 166);
    }

    void nightPaperSwitchesColoursAndKeepsTheDayOnes()
    {
        Restarts r;
        {
            TFrmPagelark &w = r.start();
            QVERIFY(w.OpenBook(r.book(QStringLiteral("b.txt"), 3), false));
            QAction *night = action(w, "M_NightPaper");
            QCOMPARE(night->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
            QVERIFY(w.M_Option->actions().indexOf(night) > w.M_Option->actions().indexOf(action(w, "M_SidePanel")));
            night->trigger();
            QVERIFY(night->isChecked());
            QCOMPARE(w.PageMsg.PageColor, NightPaper::kPaper);
            QCOMPARE(w.LineFonts[1].Color, NightPaper::kText);
            QCOMPARE(w.ScrollBoxPages->viewColor(), colorFromInt(NightPaper::kView));
            // The rule under the header, drawn on the screen in the text colour.
            QTRY_VERIFY(w.ScrollBoxPages->viewport()->isVisible());
            const QImage shot = w.ScrollBoxPages->viewport()->grab().toImage();
            const QRect page = w.ScrollBoxPages->surfaceRect(0);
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
            QCOMPARE(w.PageMsg.PageColor, NightPaper::kPaper);
            QVERIFY(action(w, "M_NightPaper")->isChecked());
            action(w, "M_NightPaper")->trigger();
            QCOMPARE(w.PageMsg.PageColor, 16777215);
            QCOMPARE(w.LineFonts[1].Color, 0);
            QCOMPARE(w.ScrollBoxPages->viewColor(), colorFromInt(10329501));
            // A colour set at night is the reader's: it stays after the night.
            action(w, "M_NightPaper")->trigger();
            w.ScrollBoxPages->setViewColor(QColor(0x33, 0x66, 0x99));
            action(w, "M_NightPaper")->trigger();
            QCOMPARE(w.ScrollBoxPages->viewColor(), QColor(0x33, 0x66, 0x99));
            QCOMPARE(w.PageMsg.PageColor, 16777215);
            r.close();
        }
        QCOMPARE(r.stored("WINDOW", "NightPaper"), QByteArray("0"));
        QCOMPARE(r.stored("VIEWER", "Color"), QByteArray::number(0x996633));
    }

    void wheelNotchMovesTheDesktopsLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("spacing");
        QTest::newRow("3 lines, spacing 6") << 3 << 6;
        QTest::newRow("5 lines, spacing 0") << 5 << 0;
        QTest::newRow("1 line, spacing 20") << 1 << 20;
    }

    void wheelNotchMovesTheDesktopsLines()
    {
        QFETCH(int, lines);
        QFETCH(int, spacing);
        const int saved = QApplication::wheelScrollLines();
        QApplication::setWheelScrollLines(lines);
        ReaderFixture::Reader r;
        r.window.TrackBarHJJ->setValue(spacing);
        QVERIFY(r.window.OpenBook(r.file(QStringLiteral("b.txt"), ReaderFixture::bookOfPages(20)), false));
        PageView *view = r.window.ScrollBoxPages;
        view->setVerticalPosition(1000);
        const int line = r.window.LineFonts[1].TextHeight + spacing;
        QCOMPARE(r.window.LineFonts[1].TextHeight, 15);
        const QPoint at = view->viewport()->rect().center();

        auto down = wheelMessage(at, QPoint(), QPoint(0, -120));
        QCoreApplication::sendEvent(view->viewport(), &down);
        QCOMPARE(view->verticalPosition(), 1000 + lines * line);
        auto up = wheelMessage(at, QPoint(), QPoint(0, 240));
        QCoreApplication::sendEvent(view->viewport(), &up);
        QCOMPARE(view->verticalPosition(), 1000 - lines * line);
        // A fine wheel's half notches add up to a notch.
        for (int i = 0; i < 2; ++i) {
            auto half = wheelMessage(at, QPoint(), QPoint(0, -60));
            QCoreApplication::sendEvent(view->viewport(), &half);
        }
        QCOMPARE(view->verticalPosition(), 1000);
        // A touchpad's pixels stay pixels.
        auto pixels = wheelMessage(at, QPoint(0, -7), QPoint(0, -120));
        QCoreApplication::sendEvent(view->viewport(), &pixels);
        QCOMPARE(view->verticalPosition(), 1007);
        QApplication::setWheelScrollLines(saved);
    }
    // Also run with QT_SCALE_FACTOR=2 (see tests/CMakeLists.txt).
    void toolBarLabelsHaveRoomInTheNarrowestWindow()
    {
        ReaderFixture::Reader r;
        TFrmPagelark &w = r.window;
        w.resize(w.minimumSize());
        QTRY_COMPARE(w.width(), w.minimumWidth());
        w.TrackBarSpeed->setValue(w.TrackBarSpeed->maximum() - 100);
        const QList<std::pair<QLabel *, QWidget *>> labels = {
            {w.Label1, w.TrackBarHJJ}, {w.Label2, w.TrackBarSpeed}, {w.Label3, nullptr}};
        QTRY_VERIFY(w.Label3->width() >= w.Label3->fontMetrics().horizontalAdvance(w.Label3->text()));
        for (const auto &[label, next] : labels) {
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            QVERIFY(w.RzPanelTop->rect().contains(label->geometry()));
            if (next)
                QVERIFY2(label->geometry().right() < next->geometry().left(), qPrintable(label->objectName()));
        }
    }
};

QTEST_MAIN(ReadingComfortTest)
#include "test_reading_comfort.moc"
