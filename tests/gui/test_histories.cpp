#include "GuiTestSupport.h"
#include "ReaderSession.h"
#include "library/FileListController.h"
#include "reader/TFrmPagelark.h"

#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {
QByteArray book(const QByteArray &tag)
{
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += tag + ' ' + QByteArray::number(i) + "\r\n";
    return text;
}

using Session = ReaderSession;

} // namespace

class HistoriesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareGuiTestApplication();
    }

    void reopeningABookMovesItToTheTopWithoutACopy()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QString a = s.file(QStringLiteral("A.txt"), book("a"));
        const QString b = s.file(QStringLiteral("B.txt"), book("b"));
        QVERIFY(w.OpenBook(a, false));
        QVERIFY(w.OpenBook(b, false));
        QVERIFY(w.OpenBook(a, false));
        QCOMPARE(menuCaptions(w.M_HisFile), (QStringList{a, b}));
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Files.his")),
                 (QFile::encodeName(a) + "\r\n" + QFile::encodeName(b) + "\r\n"));
    }

    void reopeningTheOpenBookDoesNotMoveItsEntry()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QString a = s.file(QStringLiteral("a.txt"), book("a"));
        const QString b = s.file(QStringLiteral("b.txt"), book("b"));
        w.AddFiles({a});
        w.AddFiles({b});
        w.AddFileHistory(QStringLiteral("/elsewhere/c.txt"));
        QCOMPARE(w.FileHistory.entries(), (QStringList{QStringLiteral("/elsewhere/c.txt"), b, a}));
        QVERIFY(w.OpenBook(b, false));
        const QPoint row = w.RzListViewFiles->visualItemRect(w.RzListViewFiles->topLevelItem(1)).center();
        QTest::mouseClick(w.RzListViewFiles->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(w.RzListViewFiles->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QCOMPARE(w.FileHistory.entries(), (QStringList{QStringLiteral("/elsewhere/c.txt"), b, a}));
    }

    void sameFileInOtherLetterCaseKeepsOneEntryWithTheNewerSpelling()
    {
        Session s;
        TFrmPagelark &w = s.start();
        w.AddFileHistory(QStringLiteral("/BOOKS/a.TXT"));
        w.AddFileHistory(QStringLiteral("/other.txt"));
        w.AddFileHistory(QStringLiteral("/books/A.txt"));
        QCOMPARE(menuCaptions(w.M_HisFile), (QStringList{QStringLiteral("/books/A.txt"), QStringLiteral("/other.txt")}));
    }

    void limitOfFiveDropsTheOldestAndTagsTheEntries()
    {
        Session s;
        s.setFile(QStringLiteral("Options.ini"), "[VIEWER]\r\nHisFileCount=5\r\n");
        TFrmPagelark &w = s.start();
        QStringList opened;
        for (int i = 0; i < 6; ++i) {
            opened.prepend(s.file(QStringLiteral("%1.txt").arg(i), book(QByteArray::number(i))));
            QVERIFY(w.OpenBook(opened.first(), false));
        }
        QCOMPARE(menuCaptions(w.M_HisFile), opened.mid(0, 5));
        QCOMPARE(menuTags(w.M_HisFile), (QList<int>{0, 1, 2, 3, 4}));
    }

    void longerStoredHistoryShowsWholeUntilTheNextAddition()
    {
        Session s;
        QByteArray stored;
        for (int i = 0; i < 12; ++i)
            stored += "/books/" + QByteArray::number(i) + ".txt\r\n";
        s.setFile(QStringLiteral("Files.his"), stored);
        TFrmPagelark &w = s.start();
        QCOMPARE(w.HisFileCount, 10);
        QCOMPARE(w.M_HisFile->actions().size(), 12);
        QCOMPARE(w.M_HisFile->actions().last()->text(), QStringLiteral("/books/11.txt"));
        w.AddFileHistory(QStringLiteral("/books/new.txt"));
        QCOMPARE(w.M_HisFile->actions().size(), 10);
        QCOMPARE(w.M_HisFile->actions().first()->text(), QStringLiteral("/books/new.txt"));
        QCOMPARE(w.M_HisFile->actions().last()->text(), QStringLiteral("/books/8.txt"));
    }

    void blankLinesVanishAndSurroundingSpacesStay()
    {
        Session s;
        s.setFile(QStringLiteral("Folders.his"), "   \r\n\r\n /novels/ \r\n\t\x01\r\n/b/\n\n");
        TFrmPagelark &w = s.start();
        QCOMPARE(menuCaptions(w.M_HisFolder), (QStringList{QStringLiteral(" /novels/ "), QStringLiteral("/b/")}));
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Folders.his")), QByteArray(" /novels/ \r\n/b/\r\n"));
    }

    void folderIsStoredWithItsTrailingSeparator()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QString a = s.file(QStringLiteral("novels/a.txt"), book("a"));
        const QString folder = QFileInfo(a).absolutePath();
        w.OpenFolder(folder);
        w.AddFolderHistory(folder + u'/');
        QCOMPARE(menuCaptions(w.M_HisFolder), QStringList{folder + u'/'});
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Folders.his")), QFile::encodeName(folder) + "/\r\n");
    }

    void clearFolderHisWritesAnEmptyFileAndTheNextStartShowsNone()
    {
        Session s;
        s.setFile(QStringLiteral("Options.ini"), "[VIEWER]\r\nClearFolderHis=1\r\n");
        s.setFile(QStringLiteral("Folders.his"), "/old/\r\n");
        TFrmPagelark &w = s.start();
        w.AddFolderHistory(QStringLiteral("/novels"));
        w.AddFileHistory(QStringLiteral("/novels/a.txt"));
        QCOMPARE(menuCaptions(w.M_HisFolder), (QStringList{QStringLiteral("/novels/"), QStringLiteral("/old/")}));
        s.close();
        QVERIFY(QFileInfo::exists(s.home.file(QStringLiteral("Folders.his"))));
        QCOMPARE(s.stored(QStringLiteral("Folders.his")), QByteArray());
        QCOMPARE(s.stored(QStringLiteral("Files.his")), QByteArray("/novels/a.txt\r\n"));
        TFrmPagelark &again = s.start();
        QCOMPARE(menuCaptions(again.M_HisFolder), QStringList{QStringLiteral("无")});
        QCOMPARE(menuTags(again.M_HisFolder), QList<int>{-1});
        QCOMPARE(menuCaptions(again.M_HisFile), QStringList{QStringLiteral("/novels/a.txt")});
    }

    void binaryBytesAndVeryLongLinesSurviveARoundTrip()
    {
        Session s;
        const QByteArray binary("/books/\x81\x30\xff\x01\x7f name.txt");
        const QByteArray longLine = "/" + QByteArray(200000, 'x') + ".txt";
        s.setFile(QStringLiteral("Files.his"), binary + "\r\n" + longLine + "\r\n/cut\0/after-nul.txt\r\n");
        TFrmPagelark &w = s.start();
        QCOMPARE(w.FileHistory.size(), 3);
        QCOMPARE(w.M_HisFile->actions().size(), 3);
        QCOMPARE(w.FileHistory.at(1).size(), longLine.size());
        QCOMPARE(w.FileHistory.at(2), QStringLiteral("/cut"));
        MessageBoxRecorder boxes;
        w.M_HisFile->actions().at(0)->trigger(); // names no file: reported, kept
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(boxes.requests[0].text.startsWith(QStringLiteral("文件不存在\r\n/books/")));
        s.close();
        QCOMPARE(s.stored(QStringLiteral("Files.his")), binary + "\r\n" + longLine + "\r\n/cut\r\n");
    }

    void fileHistoryEntriesAddTheirFileOrReportItGone()
    {
        Session s;
        const QString a = s.file(QStringLiteral("a.txt"), book("a"));
        const QString b = s.file(QStringLiteral("b.txt"), book("b"));
        const QString gone = s.books.filePath(QStringLiteral("gone.txt"));
        s.setFile(QStringLiteral("Files.his"),
                  QFile::encodeName(gone) + "\r\n" + QFile::encodeName(b) + "\r\n" + QFile::encodeName(a) + "\r\n");
        TFrmPagelark &w = s.start();
        MessageBoxRecorder boxes;
        w.HisFileClick(-1);
        w.HisFileClick(3);
        QCOMPARE(w.RzListViewFiles->topLevelItemCount(), 0);
        QVERIFY(boxes.requests.isEmpty());

        w.M_HisFile->actions().at(2)->trigger(); // a
        QCOMPARE(w.openBookPath(), a);
        // The history now starts with a; b is entry 2.
        QCOMPARE(w.FileHistory.entries(), (QStringList{a, gone, b}));
        w.M_HisFile->actions().at(2)->trigger(); // b: appended to the list and opened
        QCOMPARE(w.RzListViewFiles->topLevelItemCount(), 2);
        QCOMPARE(FileListController::rowPath(w.RzListViewFiles->topLevelItem(1)), b);
        QCOMPARE(w.openBookPath(), b);

        w.M_HisFile->actions().at(2)->trigger(); // gone
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("文件不存在\r\n") + gone);
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        QCOMPARE(w.FileHistory.entries(), (QStringList{b, a, gone}));
        QCOMPARE(w.RzListViewFiles->topLevelItemCount(), 2);
    }

    void folderHistoryEntriesOpenTheirFolderOrReportItGone()
    {
        Session s;
        const QString a = s.file(QStringLiteral("novels/a.txt"), book("a"));
        const QString novels = QFileInfo(a).absolutePath() + u'/';
        const QString gone = s.books.filePath(QStringLiteral("gone")) + u'/';
        s.setFile(QStringLiteral("Folders.his"), QFile::encodeName(gone) + "\r\n" + QFile::encodeName(novels) + "\r\n");
        TFrmPagelark &w = s.start();
        MessageBoxRecorder boxes;
        w.M_HisFolder->actions().at(0)->trigger();
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("文件夹不存在\r\n") + gone);
        QCOMPARE(w.FolderHistory.entries(), (QStringList{gone, novels}));
        w.M_HisFolder->actions().at(1)->trigger();
        QCOMPARE(w.RzListViewFiles->topLevelItemCount(), 1);
        QCOMPARE(w.openBookPath(), a);
        QCOMPARE(w.FolderHistory.entries(), (QStringList{novels, gone}));
        w.HisFolderClick(2);
        QCOMPARE(boxes.requests.size(), 1);
    }
};

QTEST_MAIN(HistoriesTest)
#include "test_histories.moc"
