/*
 * Follows the file and folder histories from their stored lines into the menus and back to disk. A
 * test lays down settings, history files or books, starts the window, changes a history by opening
 * or adding something, and checks the order of the entries, newest first. Closing the session
 * writes the histories, so stored bytes are compared only after close(). Settings and history
 * files have to be in place before start() for the window to load them. Menu actions are fetched
 * again after a change, because positions shift.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "library/FileListController.h"
#include "window/TFrmPagelark.h"

#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace ReaderAccess;

namespace {
// Gives fifty CRLF lines, "a 0" to "a 49" for the tag a. Different tags give books with different
// contents.
QByteArray book(const QByteArray &tag)
{
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += tag + ' ' + QByteArray::number(i) + "\r\n";
    return text;
}

// A reader over files laid down before it starts.
struct Session : ReaderFixture::Reader
{
    // Start::Later leaves the window unstarted, which gives the test time to write its settings
    // and history files. After close(), start() can be called again to see what was kept.
    Session() : Reader(Start::Later) {}
};

} // namespace

class HistoriesTest : public QObject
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

    void reopeningABookMovesItToTheTopWithoutACopy()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QString a = s.book(QStringLiteral("A.txt"), book("a"));
        const QString b = s.book(QStringLiteral("B.txt"), book("b"));
        QVERIFY(openBook(w, a, false));
        QVERIFY(openBook(w, b, false));
        // The second opening of A turns the order B, A into A, B; a plain insertion would have
        // left A in the list twice.
        QVERIFY(openBook(w, a, false));
        QCOMPARE(menuCaptions(child<QMenu>(w, QStringLiteral("M_HisFile"))), (QStringList{a, b}));
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Files.his")),
                 (QFile::encodeName(a) + "\r\n" + QFile::encodeName(b) + "\r\n"));
    }

    void reopeningTheOpenBookDoesNotMoveItsEntry()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QString a = s.book(QStringLiteral("a.txt"), book("a"));
        const QString b = s.book(QStringLiteral("b.txt"), book("b"));
        addFiles(w, {a});
        addFiles(w, {b});
        // With another entry on top, a move of b would show. Were b already first, moving it to
        // the top would change nothing and the test could not fail.
        addFileHistory(w, QStringLiteral("/elsewhere/c.txt"));
        QCOMPARE(fileHistory(w).entries(), (QStringList{QStringLiteral("/elsewhere/c.txt"), b, a}));
        QVERIFY(openBook(w, b, false));
        // Row 1 is b, the second file added. visualItemRect() gives viewport coordinates, which is
        // why the mouse events below go to the viewport and not to the tree itself.
        const QPoint row =
            child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))
                ->visualItemRect(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItem(1))
                .center();
        QTest::mouseClick(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->viewport(), Qt::LeftButton,
                          Qt::NoModifier, row);
        QTest::mouseDClick(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->viewport(), Qt::LeftButton,
                           Qt::NoModifier, row);
        QCOMPARE(fileHistory(w).entries(), (QStringList{QStringLiteral("/elsewhere/c.txt"), b, a}));
    }

    void sameFileInOtherLetterCaseKeepsOneEntryWithTheNewerSpelling()
    {
        Session s;
        TFrmPagelark &w = s.start();
        addFileHistory(w, QStringLiteral("/BOOKS/a.TXT"));
        addFileHistory(w, QStringLiteral("/other.txt"));
        // Differs from the first entry only in letter case, so it replaces that entry and moves to
        // the top: three additions leave two entries.
        addFileHistory(w, QStringLiteral("/books/A.txt"));
        QCOMPARE(menuCaptions(child<QMenu>(w, QStringLiteral("M_HisFile"))),
                 (QStringList{QStringLiteral("/books/A.txt"), QStringLiteral("/other.txt")}));
    }

    void limitOfFiveDropsTheOldestAndTagsTheEntries()
    {
        Session s;
        s.file(QStringLiteral("Options.ini"), "[VIEWER]\r\nHisFileCount=5\r\n");
        TFrmPagelark &w = s.start();
        QStringList opened;
        for (int i = 0; i < 6; ++i) {
            // Prepending keeps the expected list newest first: after six books it runs from 5.txt
            // down to 0.txt, and its first five leave out 0.txt, the oldest.
            opened.prepend(s.book(QStringLiteral("%1.txt").arg(i), book(QByteArray::number(i))));
            QVERIFY(openBook(w, opened.first(), false));
        }
        QCOMPARE(menuCaptions(child<QMenu>(w, QStringLiteral("M_HisFile"))), opened.mid(0, 5));
        // Each tag is the entry's position in the history, counted from 0 at the newest.
        QCOMPARE(menuTags(child<QMenu>(w, QStringLiteral("M_HisFile"))), (QList<int>{0, 1, 2, 3, 4}));
    }

    void longerStoredHistoryShowsWholeUntilTheNextAddition()
    {
        Session s;
        QByteArray stored;
        for (int i = 0; i < 12; ++i)
            stored += "/books/" + QByteArray::number(i) + ".txt\r\n";
        s.file(QStringLiteral("Files.his"), stored);
        TFrmPagelark &w = s.start();
        // No Options.ini was laid down, so this is the default limit. Loading does not apply it:
        // all twelve stored entries are shown.
        QCOMPARE(options(w).HisFileCount, 10);
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().size(), 12);
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().last()->text(),
                 QStringLiteral("/books/11.txt"));
        // The addition makes thirteen entries, which are then cut to ten: new.txt followed by
        // 0.txt to 8.txt. The stored entries 9, 10 and 11 drop off the end.
        addFileHistory(w, QStringLiteral("/books/new.txt"));
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().size(), 10);
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().first()->text(),
                 QStringLiteral("/books/new.txt"));
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().last()->text(),
                 QStringLiteral("/books/8.txt"));
    }

    void blankLinesVanishAndSurroundingSpacesStay()
    {
        Session s;
        // Lines holding only spaces, a tab or a control character count as blank. A bare line feed
        // ends a line as well as CRLF does, but saving writes CRLF throughout.
        s.file(QStringLiteral("Folders.his"), "   \r\n\r\n /novels/ \r\n\t\x01\r\n/b/\n\n");
        TFrmPagelark &w = s.start();
        QCOMPARE(menuCaptions(child<QMenu>(w, QStringLiteral("M_HisFolder"))),
                 (QStringList{QStringLiteral(" /novels/ "), QStringLiteral("/b/")}));
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Folders.his")), QByteArray(" /novels/ \r\n/b/\r\n"));
    }

    void folderIsStoredWithItsTrailingSeparator()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QString a = s.book(QStringLiteral("novels/a.txt"), book("a"));
        const QString folder = QFileInfo(a).absolutePath();
        openFolder(w, folder);
        // The same folder is given first without and then with its final slash; the two spellings
        // must end up as one entry.
        addFolderHistory(w, folder + u'/');
        QCOMPARE(menuCaptions(child<QMenu>(w, QStringLiteral("M_HisFolder"))), QStringList{folder + u'/'});
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Folders.his")), QFile::encodeName(folder) + "/\r\n");
    }

    void clearFolderHisWritesAnEmptyFileAndTheNextStartShowsNone()
    {
        Session s;
        s.file(QStringLiteral("Options.ini"), "[VIEWER]\r\nClearFolderHis=1\r\n");
        s.file(QStringLiteral("Folders.his"), "/old/\r\n");
        TFrmPagelark &w = s.start();
        addFolderHistory(w, QStringLiteral("/novels"));
        addFileHistory(w, QStringLiteral("/novels/a.txt"));
        // The setting has no effect while the window is open: the old and the new folder are both
        // listed, and the added one has gained its slash.
        QCOMPARE(menuCaptions(child<QMenu>(w, QStringLiteral("M_HisFolder"))),
                 (QStringList{QStringLiteral("/novels/"), QStringLiteral("/old/")}));
        s.close();
        // Existence is checked on its own, so that an absent file cannot pass for an emptied one.
        QVERIFY(QFileInfo::exists(s.home.file(QStringLiteral("Folders.his"))));
        QCOMPARE(s.stored(QStringLiteral("Folders.his")), QByteArray());
        QCOMPARE(s.stored(QStringLiteral("Files.his")), QByteArray("/novels/a.txt\r\n"));
        TFrmPagelark &again = s.start();
        // An empty history shows the single placeholder 无, whose tag -1 is no valid position.
        QCOMPARE(menuCaptions(child<QMenu>(again, QStringLiteral("M_HisFolder"))), QStringList{QStringLiteral("无")});
        QCOMPARE(menuTags(child<QMenu>(again, QStringLiteral("M_HisFolder"))), QList<int>{-1});
        QCOMPARE(menuCaptions(child<QMenu>(again, QStringLiteral("M_HisFile"))),
                 QStringList{QStringLiteral("/novels/a.txt")});
    }

    void binaryBytesAndVeryLongLinesSurviveARoundTrip()
    {
        Session s;
        const QByteArray binary("/books/\x81\x30\xff\x01\x7f name.txt");
        const QByteArray longLine = "/" + QByteArray(200000, 'x') + ".txt";
        s.file(QStringLiteral("Files.his"), binary + "\r\n" + longLine + "\r\n/cut\0/after-nul.txt\r\n");
        TFrmPagelark &w = s.start();
        QCOMPARE(fileHistory(w).size(), 3);
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().size(), 3);
        // The long line is plain ASCII, so its length in characters equals its length in bytes: 1
        // + 200000 + 4 = 200005. A shorter result would mean the line was cut on loading.
        QCOMPARE(fileHistory(w).at(1).size(), longLine.size());
        QCOMPARE(fileHistory(w).at(2), QStringLiteral("/cut"));
        MessageBoxRecorder boxes;
        child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().at(0)->trigger(); // names no file: reported, kept
        QCOMPARE(boxes.requests.size(), 1);
        // Only the start is compared, as the bytes after it are not plain text.
        QVERIFY(boxes.requests[0].text.startsWith(QStringLiteral("文件不存在\r\n/books/")));
        s.close();
        // The undecodable bytes come back unchanged, and the order is as loaded because an entry
        // whose file is missing is not moved up.
        QCOMPARE(s.stored(QStringLiteral("Files.his")), binary + "\r\n" + longLine + "\r\n/cut\r\n");
    }

    void fileHistoryEntriesAddTheirFileOrReportItGone()
    {
        Session s;
        const QString a = s.book(QStringLiteral("a.txt"), book("a"));
        const QString b = s.book(QStringLiteral("b.txt"), book("b"));
        const QString gone = s.books.filePath(QStringLiteral("gone.txt"));
        s.file(QStringLiteral("Files.his"),
               QFile::encodeName(gone) + "\r\n" + QFile::encodeName(b) + "\r\n" + QFile::encodeName(a) + "\r\n");
        TFrmPagelark &w = s.start();
        MessageBoxRecorder boxes;
        // The three entries have positions 0 to 2, so -1 and 3 lie just outside on either side.
        // Both are ignored without a message.
        fileList(w).historyFileChosen(-1);
        fileList(w).historyFileChosen(3);
        QCOMPARE(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(), 0);
        QVERIFY(boxes.requests.isEmpty());

        // Position 2 is chosen three times and means another file each time, since a successful
        // choice moves its entry to the top: first a, then b, then gone.
        child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().at(2)->trigger(); // a
        QCOMPARE(openBookPath(w), a);
        // The history now starts with a; b is entry 2.
        QCOMPARE(fileHistory(w).entries(), (QStringList{a, gone, b}));
        child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().at(2)->trigger(); // b: appended to the list and opened
        QCOMPARE(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(), 2);
        QCOMPARE(FileListController::rowPath(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItem(1)),
                 b);
        QCOMPARE(openBookPath(w), b);

        child<QMenu>(w, QStringLiteral("M_HisFile"))->actions().at(2)->trigger(); // gone
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("文件不存在\r\n") + gone);
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        // The failed choice leaves gone in last place, so a missing file is neither removed from
        // the history nor moved up.
        QCOMPARE(fileHistory(w).entries(), (QStringList{b, a, gone}));
        QCOMPARE(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(), 2);
    }

    void folderHistoryEntriesOpenTheirFolderOrReportItGone()
    {
        Session s;
        const QString a = s.book(QStringLiteral("novels/a.txt"), book("a"));
        const QString novels = QFileInfo(a).absolutePath() + u'/';
        const QString gone = s.books.filePath(QStringLiteral("gone")) + u'/';
        s.file(QStringLiteral("Folders.his"), QFile::encodeName(gone) + "\r\n" + QFile::encodeName(novels) + "\r\n");
        TFrmPagelark &w = s.start();
        MessageBoxRecorder boxes;
        // The missing folder is reported and keeps its place, which is why the existing one is
        // still at position 1 afterwards.
        child<QMenu>(w, QStringLiteral("M_HisFolder"))->actions().at(0)->trigger();
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("文件夹不存在\r\n") + gone);
        QCOMPARE(folderHistory(w).entries(), (QStringList{gone, novels}));
        child<QMenu>(w, QStringLiteral("M_HisFolder"))->actions().at(1)->trigger();
        QCOMPARE(child<QTreeWidget>(w, QStringLiteral("RzListViewFiles"))->topLevelItemCount(), 1);
        // Choosing the folder also opens a book: a.txt, the one file in it.
        QCOMPARE(openBookPath(w), a);
        QCOMPARE(folderHistory(w).entries(), (QStringList{novels, gone}));
        // Two entries make 2 the first position past the end; the message count stays at one, from
        // the missing folder.
        fileList(w).historyFolderChosen(2);
        QCOMPARE(boxes.requests.size(), 1);
    }
};

QTEST_MAIN(HistoriesTest)
#include "test_histories.moc"
