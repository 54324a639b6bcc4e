/*
 * Checks how books get into the file list and are opened from it: by folder, by the open dialog,
 * by clicks and keys on rows, by drops and by paths handed to openPaths. A test writes small books
 * under a temporary folder, acts on the real widgets, and compares the rows, the open book and the
 * histories. Books are given different page counts or contents so that it is clear which one was
 * opened. Drops are handled later from the event loop, so their tests wait or pump events before
 * they look at the list, whereas openFolder, addFiles and openPaths have done their work on
 * return.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "ShellTestSupport.h"
#include "library/FileListController.h"
#include "platform/ModalDialogs.h"
#include "reader/PageView.h"
#include "window/TFrmPagelark.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <fcntl.h>
#include <unistd.h>

using namespace ReaderAccess;

namespace {
using ReaderFixture::bookOfPages;

using DialogHook = DialogTestSupport::ScopedHook;

// Adds list helpers to the shared reader. Widgets are looked up by object name on each call and
// not stored, so the helpers follow whatever window() currently returns.
struct Reader : ReaderFixture::Reader
{
    // Writes a file under the books folder (sub folders created) and gives its full path.
    QString file(const QString &relative, const QByteArray &bytes = "text\r\n")
    {
        // Forwards to book(), and so hides the file() of the base struct: in these tests a written
        // file lands under the books folder.
        return book(relative, bytes);
    }
    QString folder(const QString &relative)
    {
        // mkpath also creates missing parents and succeeds when the folder is already there, so
        // the order of folder() and file() calls does not matter.
        QDir(books.path()).mkpath(relative);
        return books.filePath(relative);
    }
    QTreeWidget *list()
    {
        return child<QTreeWidget>(window(), QStringLiteral("RzListViewFiles"));
    }
    QStringList column(int c)
    {
        // Column 0 holds the shown name and column 1 the size text.
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << list()->topLevelItem(i)->text(c);
        return out;
    }
    QStringList rowPaths()
    {
        // The full path comes from the row itself through rowPath, because the name column does
        // not tell two folders apart.
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << FileListController::rowPath(list()->topLevelItem(i));
        return out;
    }
    QPoint rowCenter(int row)
    {
        // visualItemRect answers in viewport coordinates, which is why mouse events for this point
        // go to the viewport and not to the list widget.
        return list()->visualItemRect(list()->topLevelItem(row)).center();
    }
    // A real double-click: a click, then the second press as a double-click.
    void doubleClick(QPoint pos)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
    QPoint emptySpace()
    {
        // Three pixels above the lower edge. This is empty only while the rows do not fill the
        // viewport, so it suits tests with few rows.
        return QPoint(10, list()->viewport()->height() - 3);
    }
    int selectedRow()
    {
        // This is the current item, which is not the same as the selection: several rows can be
        // selected while one is current. Without a current item the result is -1.
        return list()->indexOfTopLevelItem(list()->currentItem());
    }
    QAction *action(const char *name)
    {
        return child<QAction>(window(), QString::fromLatin1(name));
    }
};

// Sends a drag over target and a drop of the paths; gives whether the enter and the drop were taken.
struct DropResult
{
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};
DropResult dropOn(QWidget *target, const QList<QUrl> &urls,
                  Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    // The events keep only a pointer to this object, so it has to outlive both of them. sendEvent
    // delivers directly, hence the answers can be read as soon as it returns.
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF pos(5, 5);
    QDragEnterEvent enter(pos.toPoint(), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Sent whatever the answer to the enter was, so that dropped reports a separate answer and
    // does not merely follow entered.
    QDropEvent drop(pos, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> out;
    for (const QString &p : paths)
        out << QUrl::fromLocalFile(p);
    return out;
}

QByteArray nativePath(const QString &folder, const QByteArray &name)
{
    // Only the folder passes through Qt's encoding. The name is appended byte for byte, because
    // turning it into a QString and back could alter bytes that are not valid UTF-8.
    return QFile::encodeName(folder) + '/' + name;
}

// Creates a file whose name is the given bytes (not necessarily UTF-8) in folder. Qt cannot name
// it, so it must also be removed this way.
void writeNativeName(const QString &folder, const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray path = nativePath(folder, name);
    // The POSIX call takes the name's bytes as they are. A failing check here leaves only this
    // helper; the calling test runs on with the failure recorded.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    // write() may store fewer bytes than asked for, so the count is compared and not just tested
    // for an error.
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}
} // namespace

// Qt Test runs initTestCase once, then the other private slots in the order of their declaration,
// with cleanup after each of them and after each data row. Tests share no members; whatever one
// needs, it builds in its own Reader.
class FileLibraryTest : public QObject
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

    // ---- Folders ----

    void openFolderListsSortedTxtFilesOpensTheFirstAndRemembersTheFolder()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString dir = r.folder(QStringLiteral("novel"));
        // Written before chapter 2 on purpose, so that the order of creation cannot pass for the
        // sorted order.
        r.file(QStringLiteral("novel/第10章.txt"), bookOfPages(1, "ten"));
        const QString second = r.file(QStringLiteral("novel/第2章.txt"), bookOfPages(2, "two"));
        r.file(QStringLiteral("novel/第3章.TXT"), bookOfPages(1, "three"));
        r.file(QStringLiteral("novel/.第1章.txt"), bookOfPages(1, "hidden"));
        r.file(QStringLiteral("novel/readme.md"));
        r.file(QStringLiteral("novel/sub/第0章.txt"));
        openFolder(r.window(), dir);
        // Numbers in names count by value: 2, 3, 10, where a plain character comparison would put
        // 10 first. The ending is matched without regard to case, while the dot file, the .md file
        // and the file in the subfolder stay out.
        QCOMPARE(r.column(0),
                 (QStringList{QStringLiteral("第2章.txt"), QStringLiteral("第3章.TXT"), QStringLiteral("第10章.txt")}));
        QCOMPARE(r.rowPaths().first(), second);
        QCOMPARE(r.rowPaths().last(), dir + QStringLiteral("/第10章.txt"));
        QVERIFY(!r.list()->topLevelItem(0)->icon(0).isNull());
        QCOMPARE(r.list()->topLevelItem(0)->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(r.selectedRow(), 0);
        QCOMPARE(openBookPath(r.window()), second);
        // Two pages belong to chapter 2 alone, so this confirms the text shown and not just the
        // path.
        QCOMPARE(pages(r.window()).pageCount(), 2);
        // Folders enter the history with a closing slash, although dir was passed without one.
        QCOMPARE(folderHistory(r.window()).entries(), QStringList{dir + u'/'});
        // Opening moves the focus from the list to the page, so that keys act on the text at once.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pageView(r.window())));
        QVERIFY(boxes.requests.isEmpty());
        // A missing folder does nothing at all.
        openFolder(r.window(), dir + QStringLiteral("/gone"));
        QCOMPARE(r.list()->topLevelItemCount(), 3);
        QVERIFY(boxes.requests.isEmpty());
    }

    void sizeTextsOfListedFiles()
    {
        Reader r;
        // Sizes are in units of 1024 bytes, rounded to the nearest, but a file that is not empty
        // shows at least 1KB. So 1 byte gives 1KB, 1025 bytes still 1KB, 1536 bytes (1.5) give
        // 2KB, and 5000000 / 1024 = 4882.8 gives 4,883KB with a thousands separator.
        const QList<qint64> sizes{0, 1, 1024, 1025, 1536, 1048576, 5000000};
        // Names run from 1.txt to 7.txt, so the sorted rows keep the order of the sizes above.
        for (int i = 0; i < sizes.size(); ++i)
            r.file(QStringLiteral("sizes/%1.txt").arg(i + 1), QByteArray(sizes[i], 'a'));
        openFolder(r.window(), r.books.filePath(QStringLiteral("sizes")));
        QCOMPARE(r.column(1), (QStringList{QStringLiteral("0KB"), QStringLiteral("1KB"), QStringLiteral("1KB"),
                                           QStringLiteral("1KB"), QStringLiteral("2KB"), QStringLiteral("1,024KB"),
                                           QStringLiteral("4,883KB")}));
    }

    void folderWhoseOnlyTxtIsHiddenIsReportedAndChangesNothing()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString earlier = r.file(QStringLiteral("earlier.txt"), bookOfPages(1, "earlier"));
        // Puts one row and an open book in place, so that a list wrongly cleared by the failing
        // folder would show.
        addFiles(r.window(), {earlier});
        const QString dir = r.folder(QStringLiteral("hidden"));
        r.file(QStringLiteral("hidden/.only.txt"));
        r.file(QStringLiteral("hidden/notes.doc"));
        openFolder(r.window(), dir);
        QCOMPARE(boxes.requests.size(), 1);
        // The path in the message is the one passed in, without the slash the history would add.
        QCOMPARE(boxes.requests[0].text, dir + QStringLiteral("\r\n文件夹中没有TXT文本文件"));
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Information);
        QCOMPARE(r.rowPaths(), QStringList{earlier});
        QCOMPARE(openBookPath(r.window()), earlier);
        // A folder that yields no book is not remembered. Adding a single file before did not
        // record its folder either.
        QVERIFY(folderHistory(r.window()).entries().isEmpty());
    }

    // The first file's name is GBK bytes, not UTF-8 (unpacked from a Chinese Windows archive): it is
    // listed under its GBK spelling and opens from the list, then from the file history, whose file
    // keeps the name's very bytes.
    void folderWithAGbkNamedBookOpensItFromTheListAndTheHistory()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString dir = r.folder(QStringLiteral("gbk"));
        // The bytes B0 A1 spell 啊 in GBK, and B0 cannot begin a UTF-8 character. The leading 0
        // sorts the name ahead of 1.txt, which makes this the book that opening the folder opens.
        const QByteArray gbkName("0\xb0\xa1.txt");
        writeNativeName(dir, gbkName, bookOfPages(1, "gbk"));
        // Runs on every way out of the test, a failed check included, and before r is destroyed,
        // because r was declared earlier. The temporary folder can then be emptied by Qt.
        auto removeGbk = qScopeGuard([&] { ::unlink(nativePath(dir, gbkName).constData()); });
        const QString readable = r.file(QStringLiteral("gbk/1.txt"), bookOfPages(1, "one"));
        const QString gbkPath = dir + QStringLiteral("/0啊.txt");
        // A book's identity is the MD5 of its contents in upper-case hex. Comparing it shows that
        // the very file was read, not merely that its path was accepted.
        const QString gbkDigest = QString::fromLatin1(
            QCryptographicHash::hash(bookOfPages(1, "gbk"), QCryptographicHash::Md5).toHex().toUpper());

        openFolder(r.window(), dir);
        QCOMPARE(r.column(0), (QStringList{QStringLiteral("0啊.txt"), QStringLiteral("1.txt")}));
        QCOMPARE(openBookPath(r.window()), gbkPath);
        QCOMPARE(bookId(r.window()), gbkDigest);
        QCOMPARE(folderHistory(r.window()).entries(), QStringList{dir + u'/'});

        r.doubleClick(r.rowCenter(1));
        QCOMPARE(openBookPath(r.window()), readable);
        // The newest entry stands first, so the GBK book is now at index 1, the entry triggered
        // next.
        QCOMPARE(fileHistory(r.window()).entries(), (QStringList{readable, gbkPath}));
        child<QMenu>(r.window(), QStringLiteral("M_HisFile"))->actions().at(1)->trigger();
        QCOMPARE(openBookPath(r.window()), gbkPath);
        QCOMPARE(bookId(r.window()), gbkDigest);
        QVERIFY(boxes.requests.isEmpty());

        r.window().close();
        // Reopening moved the GBK book back to the front without a second entry. Chopping 6
        // characters removes 0啊.txt and leaves the folder with its slash, to which the original
        // bytes are joined; a UTF-8 spelling of 啊 would not match.
        QCOMPARE(TestFiles::read(r.home.file(QStringLiteral("Files.his"))),
                 QFile::encodeName(gbkPath.chopped(6)) + "0\xb0\xa1.txt\r\n" + QFile::encodeName(readable) + "\r\n");
    }

    void folderOfTenThousandFilesLists()
    {
        Reader r;
        const QString dir = r.folder(QStringLiteral("many"));
        // One byte per file keeps the preparation small; what counts here is the number of names
        // to read and sort.
        for (int i = 1; i <= 10000; ++i)
            r.file(QStringLiteral("many/第%1章.txt").arg(i), "x");
        QElapsedTimer timer;
        timer.start();
        openFolder(r.window(), dir);
        // The time is only logged. No limit is checked, so a slow machine cannot fail the test.
        qInfo("OpenFolder of 10,000 .txt files: %lld ms", timer.elapsed());
        QCOMPARE(r.list()->topLevelItemCount(), 10000);
        QCOMPARE(r.list()->topLevelItem(0)->text(0), QStringLiteral("第1章.txt"));
        // Chapter 10000 comes last only when the digits are compared as a number; as text it would
        // stand among the names beginning with 1.
        QCOMPARE(r.list()->topLevelItem(9999)->text(0), QStringLiteral("第10000章.txt"));
        QCOMPARE(openBookPath(r.window()), dir + QStringLiteral("/第1章.txt"));
    }

    void folderBrowserStartsAtTheOpenBooksFolder()
    {
        Reader r;
        const QString first = r.file(QStringLiteral("one/a.txt"), bookOfPages(1, "a"));
        const QString other = r.folder(QStringLiteral("two"));
        const QString inOther = r.file(QStringLiteral("two/b.txt"), bookOfPages(1, "b"));
        QStringList seen;
        QString answer;
        DialogHook hook([&](QDialog &dialog) {
            auto *files = qobject_cast<QFileDialog *>(&dialog);
            // Two entries are noted per dialog, before the dialog is changed. A size of 2 below
            // therefore means that exactly one dialog was shown.
            seen << dialog.windowTitle() << files->directory().absolutePath();
            // An empty answer stands for the user cancelling. answer is captured by reference, so
            // setting it later changes what the same hook does.
            if (answer.isEmpty())
                return int(QDialog::Rejected);
            files->setDirectory(answer);
            files->selectFile(answer);
            return int(QDialog::Accepted);
        });
        child<QToolButton>(r.window(), QStringLiteral("BtnOpenFolder"))
            ->click(); // no book open: starts anywhere, cancelled changes nothing
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], QStringLiteral("选择文件夹"));
        QCOMPARE(r.list()->topLevelItemCount(), 0);
        // Drops the entries of the cancelled run, whose starting folder is left open, so that the
        // next comparison sees one dialog only.
        seen.clear();
        addFiles(r.window(), {first});
        answer = other;
        child<QToolButton>(r.window(), QStringLiteral("BtnOpenFolder"))->click();
        QCOMPARE(seen, (QStringList{QStringLiteral("选择文件夹"), r.books.filePath(QStringLiteral("one"))}));
        // Opening a folder replaces the rows: first was listed and open before, and its row is
        // gone.
        QCOMPARE(r.rowPaths(), QStringList{inOther});
        QCOMPARE(openBookPath(r.window()), inOther);
    }

    // ---- Chosen files ----

    void sameFileChosenTwiceGivesTwoRowsAndEveryChoiceOpens()
    {
        Reader r;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(1, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(3, "b"));
        QString pick;
        QStringList seen;
        DialogHook hook([&](QDialog &dialog) {
            auto *files = qobject_cast<QFileDialog *>(&dialog);
            seen << files->objectName() << files->windowTitle() << files->nameFilters();
            // The mode is turned into text so that one string list can hold everything noted about
            // the dialog.
            seen << QString::number(int(files->fileMode()));
            files->selectFile(pick);
            return int(QDialog::Accepted);
        });
        // The hook reads pick when the dialog runs, so each assignment decides the answer to the
        // clicks that follow it.
        pick = a;
        child<QToolButton>(r.window(), QStringLiteral("BtnOpen"))->click();
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("OpenDialogTxt"), QStringLiteral("打开文件"),
                              QStringLiteral("文本文件(*.txt)"), QString::number(int(QFileDialog::ExistingFiles))}));
        child<QToolButton>(r.window(), QStringLiteral("BtnOpen"))->click();
        // The dialog adds rows and does not look for the path among those present, so the same
        // file stands twice.
        QCOMPARE(r.rowPaths(), (QStringList{a, a}));
        QCOMPARE(r.column(1), (QStringList{QStringLiteral("1KB"), QStringLiteral("1KB")}));
        // The newly added row becomes current, and the next check shows that it is the only one
        // selected, although the earlier row has the same path.
        QCOMPARE(r.selectedRow(), 1);
        QCOMPARE(r.list()->selectedItems().size(), 1);
        QCOMPARE(openBookPath(r.window()), a);
        // With rows already present the chosen file is still opened: the reader asked for it.
        pick = b;
        trigger(r.window(), QStringLiteral("M_Open"));
        QCOMPARE(r.rowPaths(), (QStringList{a, a, b}));
        QCOMPARE(r.selectedRow(), 2);
        QCOMPARE(openBookPath(r.window()), b);
        QCOMPARE(pages(r.window()).pageCount(), 3);
    }

    void addedMissingFileGetsTheUnknownSizeAndTheErrorBox()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString gone = r.books.filePath(QStringLiteral("gone.txt"));
        // The row is added before the file proves unreadable and stays in the list, with 1KB
        // standing in for a size that cannot be found out.
        addFiles(r.window(), {gone});
        QCOMPARE(r.column(1), QStringList{QStringLiteral("1KB")});
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("无法打开文件\r\n") + gone);
        // An empty choice neither clears the list nor brings up another box.
        addFiles(r.window(), {});
        QCOMPARE(r.list()->topLevelItemCount(), 1);
    }

    // ---- Clicks on rows ----

    void doubleClickOpensOtherRowsButNotTheOpenBookNorEmptySpace()
    {
        Reader r;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(2, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(3, "b"));
        addFiles(r.window(), {a, b});
        // Of several files added together, the first is the one opened.
        QCOMPARE(openBookPath(r.window()), a);
        // The open book changed on disk: opening its row again would show 5 pages.
        TestFiles::write(r.books, QStringLiteral("a.txt"), bookOfPages(5, "a"));
        // A double-click on the open book's row is ignored, so the page count stays at the 2 pages
        // read before the file was rewritten.
        r.doubleClick(r.rowCenter(0));
        QCOMPARE(pages(r.window()).pageCount(), 2);
        // A press on empty space forgets the row; neither a double-click nor "阅读" opens anything.
        QTest::mousePress(r.list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.rowCenter(1));
        // The row is noted on the press already, before the button is released. The row commands
        // later act on this noted item.
        QCOMPARE(fileList(r.window()).fileItem(), r.list()->topLevelItem(1));
        QTest::mouseRelease(r.list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.rowCenter(1));
        r.doubleClick(r.emptySpace());
        QCOMPARE(fileList(r.window()).fileItem(), nullptr);
        // With no noted row the command has nothing to open, even though the list may still have a
        // current item.
        r.action("PM_OpenTxt")->trigger();
        QCOMPARE(openBookPath(r.window()), a);
        // Shows that the row could be opened all along, so the unchanged book before was due to
        // the empty space.
        r.doubleClick(r.rowCenter(1));
        QCOMPARE(openBookPath(r.window()), b);
    }

    void enterReadsTheCurrentRow()
    {
        Reader r;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(2, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(3, "b"));
        addFiles(r.window(), {a, b});
        QCOMPARE(openBookPath(r.window()), a);
        r.list()->setFocus();
        // Making the row current is not the same as choosing it; the Return key sent to the
        // focused list is what asks for the book.
        r.list()->setCurrentItem(r.list()->topLevelItem(1));
        QTest::keyClick(r.list(), Qt::Key_Return);
        QCOMPARE(openBookPath(r.window()), b);
        QCOMPARE(pages(r.window()).pageCount(), 3);
        // Not while auto-scroll runs.
        r.list()->setCurrentItem(r.list()->topLevelItem(0));
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->setChecked(true);
        // The same key on another row, so an open would be visible as a change back to a.
        QTest::keyClick(r.list(), Qt::Key_Return);
        QCOMPARE(openBookPath(r.window()), b);
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->setChecked(false);
    }

    void whileAutoScrollRunsDoubleAndRightClicksDoNothing()
    {
        Reader r;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(1, "a"));
        const QString b = r.file(QStringLiteral("b.txt"), bookOfPages(1, "b"));
        addFiles(r.window(), {a, b});
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->setChecked(true);
        r.doubleClick(r.rowCenter(1));
        QCOMPARE(openBookPath(r.window()), a);
        QTest::mouseClick(r.list()->viewport(), Qt::RightButton, Qt::NoModifier, r.rowCenter(1));
        // Checked at once, without waiting: the press is refused as a whole, so the row under it
        // is not noted either and PM_OpenTxt stays without effect.
        QVERIFY(!child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->isVisible());
        QCOMPARE(fileList(r.window()).fileItem(), nullptr);
        r.action("PM_OpenTxt")->trigger();
        QCOMPARE(openBookPath(r.window()), a);

        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))->setChecked(false);
        QTest::mouseClick(r.list()->viewport(), Qt::RightButton, Qt::NoModifier, r.rowCenter(1));
        // Waits for the menu, which need not be visible the moment the click returns.
        QTRY_VERIFY(child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->isVisible());
        QCOMPARE(fileList(r.window()).fileItem(), r.list()->topLevelItem(1));
        // Closed again so that the next check tells whether the click on empty space opened it,
        // not whether it was still up.
        child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->hide();
        // A right-click on empty space opens no menu.
        QTest::mouseClick(r.list()->viewport(), Qt::RightButton, Qt::NoModifier, r.emptySpace());
        QVERIFY(!child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->isVisible());
        // The auto-scroll switch pauses the list only while it is on: "阅读" now opens the row.
        QTest::mousePress(r.list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.rowCenter(1));
        r.action("PM_OpenTxt")->trigger();
        QCOMPARE(openBookPath(r.window()), b);
    }

    void removeDeletesEverySelectedRowWhicheverWasRightClicked_data()
    {
        // The three rows used are all part of the selection made in the test, so the click meets
        // its start, middle and end.
        QTest::addColumn<int>("clicked");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }
    void removeDeletesEverySelectedRowWhicheverWasRightClicked()
    {
        QFETCH(int, clicked);
        Reader r;
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << r.file(QStringLiteral("%1.txt").arg(i), bookOfPages(2, QByteArray::number(i)));
        // Four files are added and three selected; the fourth must survive, and the first is the
        // open book.
        addFiles(r.window(), paths);
        const QString id = bookId(r.window());
        for (int i = 0; i < 3; ++i)
            r.list()->topLevelItem(i)->setSelected(true);
        QTest::mouseClick(r.list()->viewport(), Qt::RightButton, Qt::NoModifier, r.rowCenter(clicked));
        QTRY_VERIFY(child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->isVisible());
        // A right-click on a selected row leaves the selection alone. If it shrank to the clicked
        // row, the command would remove one file and not three.
        QCOMPARE(r.list()->selectedItems().size(), 3);
        r.action("PM_CloseTxt")->trigger();
        child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->hide();
        QCOMPARE(r.rowPaths(), QStringList{paths[3]});
        // The noted row was among those removed, so the pointer has to be cleared; otherwise later
        // row commands would reach a deleted item.
        QCOMPARE(fileList(r.window()).fileItem(), nullptr);
        // The open book's row went, the book stays open.
        QCOMPARE(bookId(r.window()), id);
        QCOMPARE(openBookPath(r.window()), paths[0]);
        QCOMPARE(pages(r.window()).pageCount(), 2);
    }

    void rowCommandsActOnTheRightClickedFile()
    {
        Reader r;
        TempXdgData xdg;
        // Registers one program for the chooser to offer. In a desktop entry %f stands for a
        // single file path.
        xdg.addEntry(xdg.dataDir(0), QStringLiteral("ed.desktop"), TempXdgData::entry("Ed", "/usr/bin/ed -s %f"));
        // Spaces, both kinds of quotes, a semicolon and a tilde would each be treated specially by
        // a shell, so this name shows whether the path is handed over whole.
        const QString tricky = r.file(QStringLiteral("my books/a \"b\" 'c'; rm -rf ~.txt"), bookOfPages(1, "t"));
        addFiles(r.window(), {tricky});
        LaunchRecorder launches;
        QStringList shown;
        DialogHook hook([&](QDialog &dialog) {
            shown << dialog.objectName();
            // Several dialogs pass through this hook and are told apart by the child widgets they
            // contain. For the chooser the real OK button is clicked, so the dialog's own
            // acceptance runs before its result is returned.
            if (auto *list = dialog.findChild<QListWidget *>(QStringLiteral("programList"))) {
                list->setCurrentRow(0);
                dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                return dialog.result();
            }
            if (auto *name = dialog.findChild<QLabel *>(QStringLiteral("nameValue")))
                shown << name->text();
            return int(QDialog::Accepted);
        });
        // Without a row under the last press the commands do nothing.
        r.action("PM_OpenShellEx")->trigger();
        r.action("PM_Prop")->trigger();
        QVERIFY(shown.isEmpty());

        // The press notes the row. The menu is hidden because its actions are triggered directly.
        QTest::mouseClick(r.list()->viewport(), Qt::RightButton, Qt::NoModifier, r.rowCenter(0));
        child<QMenu>(r.window(), QStringLiteral("PopupMenuFiles"))->hide();
        r.action("PM_OpenShellEx")->trigger();
        // The arguments are compared as a list: the path is one element with its quotes and spaces
        // intact, in the place of %f.
        QCOMPARE(launches.started(),
                 (QList<QStringList>{{QStringLiteral("/usr/bin/ed"), QStringLiteral("-s"), tricky}}));
        // No program is associated with the type (xdg-mime knows nothing here): the chooser again.
        r.action("PM_OpenShell")->trigger();
        QCOMPARE(launches.started().size(), 2);
        QCOMPARE(launches.started().last().last(), tricky);
        r.action("PM_Prop")->trigger();
        // The order shows which command led where: the chooser for each of the two open commands,
        // then the properties dialog with the bare file name.
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("ProgramChooserDialog"), QStringLiteral("ProgramChooserDialog"),
                              QStringLiteral("FilePropertiesDialog"), QStringLiteral("a \"b\" 'c'; rm -rf ~.txt")}));
    }

    void homePageOpensTheBuildsAddress()
    {
        Reader r;
        LaunchRecorder launches;
        r.action("M_HomePage")->trigger();
        // Compared with the build's macro and not with a spelled-out address, so a changed address
        // needs no change here.
        QCOMPARE(launches.started(),
                 (QList<QStringList>{{QStringLiteral("xdg-open"), QString::fromUtf8(PAGELARK_HOME_PAGE)}}));
    }

    // ---- Drops ----

    void dropTakesTxtFilesWhateverTheirCaseAndIgnoresOthers()
    {
        Reader r;
        const QString upper = r.file(QStringLiteral("A.TXT"), bookOfPages(1, "upper"));
        const QString bak = r.file(QStringLiteral("a.txt.bak"));
        const QString picture = r.file(QStringLiteral("a.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
        const DropResult onlyOthers = dropOn(r.list()->viewport(), urls({bak, picture}));
        // The target accepts the drag for its local files without sorting out their types. The
        // unsuitable ones are passed over later, when the drop is handled.
        QVERIFY(onlyOthers.entered && onlyOthers.dropped);
        // Gives the postponed handling its chance to run; without this the list would be empty
        // simply because nothing had happened yet.
        QCoreApplication::processEvents();
        QCOMPARE(r.list()->topLevelItemCount(), 0);
        QVERIFY(bookId(r.window()).isEmpty());

        const DropResult result = dropOn(r.list()->viewport(), urls({bak, upper, picture}));
        QVERIFY(result.entered && result.dropped);
        // Files are only read: the drop is a copy, so the source never deletes them.
        QCOMPARE(result.action, Qt::CopyAction);
        // Taken from the event loop, after the drop has returned to the source.
        QCOMPARE(r.list()->topLevelItemCount(), 0);
        // Of the three dropped paths only the .TXT one becomes a row, and the picture and the .bak
        // file do not hinder it.
        QTRY_COMPARE(r.rowPaths(), QStringList{upper});
        QCOMPARE(openBookPath(r.window()), upper);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pageView(r.window())));
    }

    void dropOfAFileAndAFolderListsThreeRowsAndOpensTheFile()
    {
        Reader r;
        const QString single = r.file(QStringLiteral("zz.txt"), bookOfPages(1, "single"));
        const QString folder = r.folder(QStringLiteral("pair"));
        r.file(QStringLiteral("pair/a.txt"), bookOfPages(1, "a"));
        r.file(QStringLiteral("pair/b.txt"), bookOfPages(1, "b"));
        // Dropped on the page view here; it feeds the same list as a drop on the list itself.
        QVERIFY(dropOn(pageView(r.window())->viewport(), urls({single, folder})).dropped);
        QTRY_COMPARE(r.list()->topLevelItemCount(), 3);
        // Paths keep the order in which they were dropped, with a folder expanded in its place.
        // zz.txt therefore stays ahead of a.txt and b.txt; sorting applies within the folder.
        QCOMPARE(r.rowPaths(),
                 (QStringList{single, folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/b.txt")}));
        QCOMPARE(r.selectedRow(), 0);
        QCOMPARE(openBookPath(r.window()), single);
        QCOMPARE(folderHistory(r.window()).entries(), QStringList{folder + u'/'});
    }

    void dropOfAFolderWithTxtOnlyInSubfoldersChangesNothing()
    {
        Reader r;
        const QString earlier = r.file(QStringLiteral("earlier.txt"), bookOfPages(1, "e"));
        addFiles(r.window(), {earlier});
        const QString folder = r.folder(QStringLiteral("deep"));
        // Folders are read one level deep, so this book in the inner folder does not count.
        r.file(QStringLiteral("deep/inner/a.txt"));
        r.file(QStringLiteral("deep/note.md"));
        QVERIFY(dropOn(r.list()->viewport(), urls({folder})).dropped);
        QCoreApplication::processEvents();
        // The rows are replaced only when the drop yields at least one book; an empty yield leaves
        // the list and the open book alone.
        QCOMPARE(r.rowPaths(), QStringList{earlier});
        QCOMPARE(openBookPath(r.window()), earlier);
        QVERIFY(folderHistory(r.window()).entries().isEmpty());
    }

    void fileDroppedAloneAndInsideItsFolderIsListedTwice()
    {
        Reader r;
        const QString folder = r.folder(QStringLiteral("f"));
        const QString a = r.file(QStringLiteral("f/a.txt"), bookOfPages(1, "a"));
        // Sent to the list widget itself this time, not to its viewport. The folder expands to the
        // same path as the single file, and duplicates are kept.
        QVERIFY(dropOn(r.list(), urls({a, folder})).dropped);
        QTRY_COMPARE(r.rowPaths(), (QStringList{a, a}));
    }

    void dropReplacesRowsAddedFromTheOpenDialog()
    {
        Reader r;
        const QString chosen = r.file(QStringLiteral("chosen.txt"), bookOfPages(1, "c"));
        const QString dropped = r.file(QStringLiteral("dropped.txt"), bookOfPages(1, "d"));
        DialogHook hook([&](QDialog &dialog) {
            qobject_cast<QFileDialog *>(&dialog)->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        child<QToolButton>(r.window(), QStringLiteral("BtnOpen"))->click();
        child<QToolButton>(r.window(), QStringLiteral("BtnOpen"))->click();
        // The dialog has added two rows, so the single row after the drop shows replacement rather
        // than addition.
        QCOMPARE(r.list()->topLevelItemCount(), 2);
        child<QToolButton>(r.window(), QStringLiteral("BtnAutoScroll"))
            ->setChecked(true); // drops are taken while auto-scroll runs
        QVERIFY(dropOn(r.list()->viewport(), urls({dropped})).dropped);
        QTRY_COMPARE(r.rowPaths(), QStringList{dropped});
        QCOMPARE(openBookPath(r.window()), dropped);
    }

    // The drop's handling runs from the event loop, which an open lets run: it waits for that open
    // instead of being refused by it.
    void dropTakenWhileABookOpensWaitsForTheOpen()
    {
        Reader r;
        const QString opening = r.file(QStringLiteral("opening.txt"), bookOfPages(3, "opening"));
        const QString dropped = r.file(QStringLiteral("dropped.txt"), bookOfPages(2, "dropped"));
        // Accepted at once, but the handling is still pending when the next line starts another
        // open.
        QVERIFY(dropOn(r.list()->viewport(), urls({dropped})).dropped);
        QVERIFY(openBook(r.window(), opening, false));
        // The dropped book ends up open, after the other one. Had its turn come during that open
        // and been refused, opening.txt would have remained.
        QTRY_COMPARE(openBookPath(r.window()), dropped);
        QCOMPARE(r.rowPaths(), QStringList{dropped});
        QCOMPARE(pages(r.window()).pageCount(), 2);
    }

    void onlyThePageViewAndTheFileListTakeDrops()
    {
        Reader r;
        const QString a = r.file(QStringLiteral("a.txt"), bookOfPages(1, "a"));
        // The page list is tried both as a widget and through its viewport, because an item view
        // can take drops on either.
        const QList<QWidget *> refused{child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->viewport(),
                                       child<QTableView>(r.window(), QStringLiteral("RzListViewPages")),
                                       child<QWidget>(r.window(), QStringLiteral("RzPanelTop")), r.window().statusBar(),
                                       child<QWidget>(r.window(), QStringLiteral("RzPanel2"))};
        for (QWidget *target : refused) {
            const DropResult result = dropOn(target, urls({a}));
            QVERIFY2(!result.entered && !result.dropped, qPrintable(target->objectName()));
        }
        // Pumped before the count, so that a drop handled late in spite of the refusal would still
        // be caught.
        QCoreApplication::processEvents();
        QCOMPARE(r.list()->topLevelItemCount(), 0);
        // A drag offering only a move, or no local file, is refused on the targets too.
        QVERIFY(!dropOn(r.list()->viewport(), urls({a}), Qt::MoveAction).dropped);
        // A web address has no local path to read, and is refused as early as the enter.
        QVERIFY(!dropOn(r.list()->viewport(), {QUrl(QStringLiteral("https://example.org/a.txt"))}).entered);
        QCoreApplication::processEvents();
        QCOMPARE(r.list()->topLevelItemCount(), 0);
        QVERIFY(!child<QTableView>(r.window(), QStringLiteral("RzListViewPages"))->viewport()->acceptDrops());
        QVERIFY(pageView(r.window())->viewport()->acceptDrops());
        QVERIFY(r.list()->viewport()->acceptDrops());
    }

    void droppedPathLongerThan254BytesIsTaken()
    {
        Reader r;
        QString relative;
        // Six levels of 60 bytes and a slash make 366 bytes before the file name, while each
        // single name stays under the 255 bytes that common Linux file systems allow.
        for (int i = 0; i < 6; ++i)
            relative += QStringLiteral("长长长长长长长长长长长长长长长长长长长长/"); // 60 bytes a level
        const QString path = r.file(relative + QStringLiteral("书.txt"), bookOfPages(1, "long"));
        // Makes sure of the length in encoded bytes; counted in characters the path is far
        // shorter.
        QVERIFY(QFile::encodeName(path).size() > 254);
        QVERIFY(dropOn(r.list()->viewport(), urls({path})).dropped);
        QTRY_COMPARE(r.rowPaths(), QStringList{path});
        QCOMPARE(openBookPath(r.window()), path);
    }

    void pathsFromTheCommandLineAreHandledLikeADrop()
    {
        Reader r;
        const QString single = r.file(QStringLiteral("s.txt"), bookOfPages(1, "s"));
        const QString folder = r.folder(QStringLiteral("f"));
        r.file(QStringLiteral("f/1.txt"));
        // openPaths works directly and not from the event loop, so the rows can be compared
        // without waiting. x.bak is passed over between the two others and their order is kept.
        r.window().openPaths({single, r.books.filePath(QStringLiteral("x.bak")), folder});
        QCOMPARE(r.rowPaths(), (QStringList{single, folder + QStringLiteral("/1.txt")}));
        QCOMPARE(openBookPath(r.window()), single);
        QCOMPARE(folderHistory(r.window()).entries(), QStringList{folder + u'/'});
    }

    // What is given but not opened is said in the status bar, not dropped without a word.
    void pathsNotOpenedAreNamedInTheStatusBar()
    {
        Reader r;
        const QString picture = r.file(QStringLiteral("cover.png"), "\x89PNG");
        const QString missing = r.books.filePath(QStringLiteral("gone.txt"));
        // The picture exists, so the reason given is its type and not its absence.
        r.window().openPaths({picture});
        QCOMPARE(r.window().statusBar()->currentMessage(),
                 QStringLiteral("未打开：") + picture + QStringLiteral("（不是TXT文本文件）"));
        QCOMPARE(r.rowPaths(), QStringList());
        r.window().openPaths({missing, picture});
        // One message names all paths not opened, in the order given, each with its own reason and
        // parted by a full-width semicolon. It takes the place of the earlier message.
        QCOMPARE(r.window().statusBar()->currentMessage(), QStringLiteral("未打开：") + missing +
                                                               QStringLiteral("（文件不存在）；") + picture +
                                                               QStringLiteral("（不是TXT文本文件）"));
    }

    // The open dialog starts in the folder of the book being read, else in the last folder of the
    // history, not in the working folder.
    void openDialogStartsAtTheBookOrTheLastFolder()
    {
        Reader r;
        const QString book = r.file(QStringLiteral("one/a.txt"), bookOfPages(1, "a"));
        const QString other = r.folder(QStringLiteral("two"));
        QStringList seen;
        DialogHook hook([&](QDialog &dialog) {
            seen << qobject_cast<QFileDialog *>(&dialog)->directory().absolutePath();
            // Cancelling leaves the list and the open book unchanged, so the two runs differ only
            // by what is set up between them.
            return int(QDialog::Rejected);
        });
        // No book is open yet, so the history decides the first dialog's folder. Once book is
        // open, its own folder takes precedence although the history still holds the other.
        addFolderHistory(r.window(), other);
        trigger(r.window(), QStringLiteral("M_Open"));
        addFiles(r.window(), {book});
        trigger(r.window(), QStringLiteral("M_Open"));
        QCOMPARE(seen, (QStringList{other, r.books.filePath(QStringLiteral("one"))}));
    }
};

// Runs the class above as a program of its own, with the application object that the widgets need.
QTEST_MAIN(FileLibraryTest)
#include "test_file_library.moc"
