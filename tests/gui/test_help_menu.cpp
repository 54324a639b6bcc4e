/*
 * Triggers the help menu's commands and checks what the user would get: the shortcut list with its
 * search, the about box, and the launch of the home page. A hook receives each modal dialog,
 * copies its widgets' contents into the test's local variables and returns a result, so the
 * assertions run once the trigger has returned. Program launches go through a similar hook, which
 * records the command and supplies an exit code in place of a browser. A hook has to be set before
 * the trigger that needs it.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "library/ProgramLauncher.h"
#include "platform/AppPaths.h"
#include "platform/ModalDialogs.h"
#include "window/TFrmPagelark.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <algorithm>

using namespace ReaderAccess;

namespace {

// The rows a dialog's list shows: the command's object name, its caption and keys.
struct Row
{
    QString name;
    QString caption;
    QString keys;
    // Orders by name alone, while equality compares name, caption and keys. Sorted rows therefore
    // line up with a sorted list of names, but contains() needs the caption and the keys to match
    // as well.
    bool operator<(const Row &other) const
    {
        return name < other.name;
    }
    bool operator==(const Row &other) const = default;
};

QList<Row> shownRows(const QTreeWidget &list)
{
    QList<Row> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        // A row filtered out by the search may stay in the tree as a hidden item, so counting the
        // items alone would not tell what the user sees.
        if (!item->isHidden())
            rows.append({item->data(0, Qt::UserRole).toString(), item->text(0), item->text(1)});
    }
    // Sorting makes the result independent of the order in which the dialog lists its commands.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList names(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.name;
    return out;
}

} // namespace

class HelpMenuTest : public QObject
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
        // The launch hook captures locals of the test by reference, so it must not stay set after
        // the test has returned.
        ProgramLauncher::setHook({});
    }

    void shortcutsListEveryCommandWithKeysAndSearch()
    {
        ReaderFixture::Reader r;
        TFrmPagelark &w = r.window();
        // Every action of the window that has keys, whichever part made it.
        QStringList expected;
        for (const QAction *a : w.findChildren<QAction *>())
            if (!a->shortcuts().isEmpty())
                expected << a->objectName();
        std::sort(expected.begin(), expected.end());
        // Two known commands guard against an empty expectation, which an empty dialog list would
        // satisfy.
        QVERIFY(expected.contains(QStringLiteral("M_SetMark")) && expected.contains(QStringLiteral("M_FullScreen")));

        QList<Row> all, found, byKey;
        // The hook stays set for both openings of the dialog in this test; each run overwrites the
        // three results.
        ModalDialogs::setHook([&](QDialog &dialog) {
            auto *list = DialogTestSupport::child<QTreeWidget>(dialog, "ShortcutList");
            all = shownRows(*list);
            QLineEdit *search = DialogTestSupport::lineEdit(dialog, "ShortcutSearch");
            search->setText(QStringLiteral("查找")); // typed: keyClicks takes ASCII only
            found = shownRows(*list);
            // keyClicks adds to the text already there: without this the second query would be
            // 查找f11 instead of f11.
            search->clear();
            QTest::keyClicks(search, QStringLiteral("f11"));
            byKey = shownRows(*list);
            return int(QDialog::Rejected);
        });
        trigger(w, QStringLiteral("M_Shortcuts"));
        QCOMPARE(names(all), expected);
        QVERIFY(
            all.contains(Row{QStringLiteral("M_NightPaper"), QStringLiteral("夜间纸张"), QStringLiteral("Ctrl+N")}));
        QVERIFY(
            all.contains(Row{QStringLiteral("M_SetMark"), QStringLiteral("当前页设书签"), QStringLiteral("Ctrl+M")}));
        QVERIFY(all.contains(Row{QStringLiteral("CancelOpen"), QStringLiteral("取消打开"), QStringLiteral("Esc")}));
        QCOMPARE(names(found), (QStringList{QStringLiteral("M_FindNext"), QStringLiteral("M_FindPrevious"),
                                            QStringLiteral("M_FindText")}));
        QCOMPARE(names(byKey), QStringList{QStringLiteral("M_FullScreen")});

        // A command added later is listed too.
        auto *extra = new QAction(QStringLiteral("试验(&T)"), &w);
        extra->setObjectName(QStringLiteral("M_Extra"));
        extra->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
        // Opening the dialog again runs the same hook and refills the rows, now with the new
        // action among the window's children.
        trigger(w, QStringLiteral("M_Shortcuts"));
        // The mnemonic is left out of the shown caption: 试验(&T) is listed as 试验.
        QVERIFY(all.contains(Row{QStringLiteral("M_Extra"), QStringLiteral("试验"), QStringLiteral("Ctrl+Shift+J")}));
    }

    void helpMenuEndsWithShortcutsAndAbout()
    {
        ReaderFixture::Reader r;
        QStringList items;
        // Names and raw texts are compared as one ordered list of the whole menu, so an added,
        // missing or moved entry fails, and so does a changed mnemonic.
        for (const QAction *a : child<QMenu>(r.window(), QStringLiteral("H3"))->actions())
            items << a->objectName() + u'=' + a->text();
        QCOMPARE(items, (QStringList{QStringLiteral("M_HomePage=主页(&P)"), QStringLiteral("M_Shortcuts=快捷键(&K)"),
                                     QStringLiteral("M_About=关于(&A)")}));
    }

    void aboutShowsVersionLibrariesAndAppPath()
    {
        ReaderFixture::Reader r;
        QString version, folder, libraries;
        ModalDialogs::setHook([&](QDialog &dialog) {
            version = DialogTestSupport::child<QLabel>(dialog, "AboutVersion")->text();
            folder = DialogTestSupport::child<QLabel>(dialog, "AboutAppPath")->text();
            libraries = DialogTestSupport::child<QTextBrowser>(dialog, "AboutLibraries")->toPlainText();
            return int(QDialog::Rejected);
        });
        trigger(r.window(), QStringLiteral("M_About"));
        QCOMPARE(version, QStringLiteral("Pagelark V" PAGELARK_VERSION_TEXT));
        QCOMPARE(folder, r.home.path());
        QCOMPARE(folder, AppPaths::appPath());
        // qVersion() gives the version of the Qt library loaded at run time, so the about box has
        // to name that one even if the program was built against another.
        for (const QString &library :
             {QStringLiteral("Qt ") + QString::fromLatin1(qVersion()) + QStringLiteral(" — LGPL-3.0"),
              QStringLiteral("ICU"), QStringLiteral("OpenSSL"), QStringLiteral("OpenCC"),
              QStringLiteral("libjpeg-turbo"), QStringLiteral("libpng"), QStringLiteral("giflib"),
              QStringLiteral("libimagequant")})
            QVERIFY2(libraries.contains(library), qPrintable(library));
    }

    // An empty message marks the case in which no box may appear. 3 and 4 are xdg-open's exit
    // codes for a missing tool and a failed action, while -1 stands for an opener that could not
    // be run at all.
    void homePageReportsWhenNoBrowserStarts_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString address = QString::fromUtf8(PAGELARK_HOME_PAGE);
        QTest::newRow("opened") << 0 << QString();
        QTest::newRow("no browser") << 3
                                    << QStringLiteral("无法打开主页 ") + address +
                                           QStringLiteral("：没有可以打开它的程序（未找到浏览器）");
        QTest::newRow("browser fails") << 4
                                       << QStringLiteral("无法打开主页 ") + address +
                                              QStringLiteral("：打开它的程序未能启动");
        QTest::newRow("no xdg-open") << -1
                                     << QStringLiteral("无法打开主页 ") + address +
                                            QStringLiteral("：无法运行 xdg-open：No such file or directory");
    }
    void homePageReportsWhenNoBrowserStarts()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        ReaderFixture::Reader r;
        MessageBoxRecorder boxes;
        QList<QStringList> started;
        // No process is started: the hook returns the row's exit code as the outcome of the
        // launch.
        ProgramLauncher::setHook([&](const ProgramLauncher::Launch &launch, QByteArray *) {
            started.append(QStringList{launch.program} + launch.args);
            return exitCode;
        });
        trigger(r.window(), QStringLiteral("M_HomePage"));
        QCOMPARE(started, (QList<QStringList>{{QStringLiteral("xdg-open"), QString::fromUtf8(PAGELARK_HOME_PAGE)}}));
        // The end of the opener is told on a later turn of the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Checked only after the events have run, since a box raised late would otherwise be
        // missed.
        if (message.isEmpty()) {
            QVERIFY(boxes.requests.isEmpty());
            return;
        }
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, message);
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Error);
    }
};

QTEST_MAIN(HelpMenuTest)
#include "test_help_menu.moc"
