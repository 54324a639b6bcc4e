/*
 * Runs a real window from a program folder on a small mounted disk, fills that disk while the
 * window is open, then closes the window so that its saves run out of room. The table of kept
 * files serves both ends of the test: it seeds the old contents before the window exists, and
 * afterwards supplies the bytes and message starts to compare. The message recorder outlives the
 * window, so messages raised while the window is destroyed count too. Where the disk cannot be
 * mounted, the test is skipped.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "SmallDisk.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "window/TFrmPagelark.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <algorithm>

using namespace ReaderAccess;

namespace {

struct KeptFile
{
    // Relative to the program folder. It is appended straight to disk.path(), which therefore has
    // to end with a separator.
    const char *name;
    QByteArray old;
    QString failure; // how the message about it starts
};

} // namespace

class FullDiskWindowTest : public QObject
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

    // Reading a book, then closing the window with the program folder on a full disk: every kept
    // file is left as it was, and each failure is reported once with the system's reason.
    void closingOnAFullDiskKeepsEveryFileAndSaysWhyOnce()
    {
        SmallDisk disk(1024);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("Data")));
        QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("PagePic")));
        // The program folder is the small disk (the temporary home puts PAGELARK_HOME back after).
        TestFiles::TempAppHome home(false);
        qputenv("PAGELARK_HOME", QFile::encodeName(disk.path()));
        AppPaths::setAppPath(disk.path());

        const QList<KeptFile> kept = {
            {"Options.ini", "; mine\r\n[PAGE]\r\nLineSpacing=9\r\n", QStringLiteral("无法保存设置\r\n")},
            {"Data/Mark.dat", "0123456789ABCDEF0123456789ABCDEF=1/0/0\r\n",
             QStringLiteral("无法写入书签文件，书签未保存：\r\n")},
            {"Files.his", "/books/old.txt\r\n",
             QStringLiteral("无法保存历史记录\r\n") + disk.path() + QStringLiteral("Files.his")},
            {"Folders.his", "/books/\r\n",
             QStringLiteral("无法保存历史记录\r\n") + disk.path() + QStringLiteral("Folders.his")},
        };
        for (const KeptFile &file : kept)
            QVERIFY(AtomicFile::write(disk.path() + QString::fromLatin1(file.name), file.old));

        QTemporaryDir books;
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "line " + QByteArray::number(i) + "\r\n";
        const QString book = TestFiles::write(books, QStringLiteral("book.txt"), text);

        MessageBoxRecorder boxes;
        {
            TFrmPagelark window;
            window.resize(1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(openBook(window, book, false));
            trigger(window, QStringLiteral("M_SetMark")); // a record to keep
            QVERIFY(boxes.requests.isEmpty());
            // Filling waits until the old files are seeded, the book is open and the bookmark is
            // set; an earlier fill would make the seeding itself fail.
            QVERIFY(disk.fill());
            window.close();
        }

        for (const KeptFile &file : kept)
            QCOMPARE(TestFiles::read(disk.path() + QString::fromLatin1(file.name)), file.old);
        // Four files must give four messages. As the four message starts differ, a repeated or
        // unrelated message would leave one file without its own and fail the search below.
        QCOMPARE(boxes.requests.size(), kept.size());
        for (const KeptFile &file : kept) {
            const auto it = std::find_if(boxes.requests.cbegin(), boxes.requests.cend(),
                                         [&file](const auto &r) { return r.text.startsWith(file.failure); });
            QVERIFY2(it != boxes.requests.cend(), file.name);
            // The system's ENOSPC text in English, so the comparison depends on untranslated
            // system messages.
            QVERIFY2(it->text.endsWith(QStringLiteral("No space left on device")), qPrintable(it->text));
        }
    }
};

QTEST_MAIN(FullDiskWindowTest)
#include "test_full_disk_window.moc"
