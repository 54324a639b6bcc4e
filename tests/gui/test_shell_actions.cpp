/*
 * Checks how the shell actions open a book, pick a program for it, show its properties and follow
 * a link, with no real program started and no dialog left waiting for a user. Each case first puts
 * its fakes in place: a temporary set of desktop entries, a recorder for launches and a hook that
 * answers dialogs. It then calls the action and compares what the hook saw and what the recorder
 * holds. The fakes have to exist before the call, because the dialogs open and close inside it.
 * Expected launches are lists of arguments, so a path split or quoted on the way shows up.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "ShellTestSupport.h"
#include "library/FilePropertiesDialog.h"
#include "library/ProgramChooserDialog.h"
#include "library/ShellActions.h"
#include "platform/ModalDialogs.h"
#include "platform/NativePath.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

namespace {
using DialogHook = DialogTestSupport::ScopedHook;

QStringList rowTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The dialog must hold a QDialogButtonBox with a standard OK button, since neither lookup is
// checked for null.
QPushButton *okButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// A label that is not found gives "<missing>", so the comparison fails with a readable text and a
// lost label is not mistaken for an empty one.
QString label(QDialog &dialog, const char *name)
{
    const QLabel *l = dialog.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

// A book whose name holds spaces, quotes and shell syntax, created in dir.
QString trickyBook(const QTemporaryDir &dir)
{
    // A shell would split this path at the spaces and the semicolon and expand $HOME. The tests
    // expect it back as one unchanged list element.
    return TestFiles::write(dir, QStringLiteral("my books/a \"b\" 'c'; rm -rf ~ $HOME.txt"), "text");
}
} // namespace

class ShellActionsTest : public QObject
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
        // QtTest runs cleanup() after a failed test function too, so a locale set for one case
        // does not reach the number and size texts of the next.
        QLocale::setDefault(QLocale::system());
    }

    void chooserListsTextAppsAndStartsTheChosenOne()
    {
        TempXdgData xdg;
        xdg.addEntry(xdg.dataDir(0), QStringLiteral("ed.desktop"), TempXdgData::entry("Ed", "/usr/bin/ed -s %f"));
        // The Chinese name is the one expected in the list, while the Exec line decides what is
        // launched. The NoDisplay entry below must not give a row at all.
        xdg.addEntry(xdg.dataDir(1), QStringLiteral("kate.desktop"),
                     TempXdgData::entry("Kate", "kate --new %U", "Name[zh_CN]=凯特\n"));
        xdg.addEntry(xdg.dataDir(1), QStringLiteral("hid.desktop"),
                     TempXdgData::entry("Hid", "hid", "NoDisplay=true\n"));
        QTemporaryDir dir;
        const QString book = trickyBook(dir);
        LaunchRecorder recorder;
        QStringList seen;
        // Starts as true, so the check below also fails if the hook never ran.
        bool okEnabledBeforeChoice = true;
        DialogHook hook([&](QDialog &dialog) {
            seen << dialog.objectName() << dialog.windowTitle();
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("programList"));
            seen << rowTexts(list);
            okEnabledBeforeChoice = okButton(dialog)->isEnabled();
            // Row 1 is the second entry, 凯特. OK has to become enabled by this choice, as click()
            // does nothing on a disabled button.
            list->setCurrentRow(1);
            okButton(dialog)->click();
            return dialog.result();
        });
        openWithChooser(nullptr, book);
        QCOMPARE(seen, (QStringList{QStringLiteral("ProgramChooserDialog"), QStringLiteral("打开方式"),
                                    QStringLiteral("Ed"), QStringLiteral("凯特")}));
        QVERIFY(!okEnabledBeforeChoice);
        // "kate --new %U" becomes three arguments: the program, its option, and the book in place
        // of the field code.
        QCOMPARE(recorder.started(), (QList<QStringList>{{QStringLiteral("kate"), QStringLiteral("--new"), book}}));
    }

    void cancelledChooserStartsNothing()
    {
        TempXdgData xdg;
        xdg.addEntry(xdg.home(), QStringLiteral("ed.desktop"), TempXdgData::entry("Ed", "ed %f"));
        LaunchRecorder recorder;
        DialogHook hook([](QDialog &dialog) {
            // A row is chosen before the dialog is rejected, so it is the result, not a missing
            // choice, that must stop the launch.
            dialog.findChild<QListWidget *>()->setCurrentRow(0);
            return int(QDialog::Rejected);
        });
        openWithChooser(nullptr, QStringLiteral("/books/a.txt"));
        QVERIFY(recorder.launches.isEmpty());
    }

    void chosenProgramFileGetsThePathAsOneArgument()
    {
        TempXdgData xdg; // no applications at all
        QTemporaryDir dir;
        const QString book = trickyBook(dir);
        const QString program = TestFiles::write(dir, QStringLiteral("bin/my editor"), "#!/bin/sh\n");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString document = TestFiles::write(dir, QStringLiteral("bin/readme"), "not a program");
        QFile(document).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        LaunchRecorder recorder;
        QStringList fileDialogs;
        QString pick;
        QStringList rowsAfterDocument;
        QStringList rowsAfterProgram;
        // The same hook serves two dialogs. Clicking the browse button opens the file dialog from
        // within the chooser's call, so the hook is entered again and takes the first branch. That
        // is why pick has to be set before each click.
        DialogHook hook([&](QDialog &dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
                fileDialogs << files->objectName() + u'|' + files->windowTitle();
                files->selectFile(pick);
                return int(QDialog::Accepted);
            }
            auto *list = dialog.findChild<QListWidget *>();
            auto *browse = dialog.findChild<QPushButton *>(QStringLiteral("chooseProgram"));
            if (!browse || browse->text() != QStringLiteral("选择程序..."))
                return int(QDialog::Rejected);
            pick = document;
            browse->click();
            // The file without an execute bit was accepted in the file dialog, yet must add no
            // row.
            rowsAfterDocument = rowTexts(list);
            pick = program;
            browse->click();
            rowsAfterProgram = rowTexts(list);
            // No row is set by the test here, so the program just added must already be the
            // current choice for OK to launch it.
            okButton(dialog)->click();
            return dialog.result();
        });
        openWithChooser(nullptr, book);
        QCOMPARE(fileDialogs, (QStringList{QStringLiteral("ChooseProgramFile|选择程序"),
                                           QStringLiteral("ChooseProgramFile|选择程序")}));
        QVERIFY(rowsAfterDocument.isEmpty());
        QCOMPARE(rowsAfterProgram, QStringList{QStringLiteral("my editor")});
        QCOMPARE(recorder.started(), (QList<QStringList>{{program, book}}));
    }

    void shellOpenFileWithoutAssociationShowsTheChooser()
    {
        TempXdgData xdg;
        LaunchRecorder recorder; // xdg-mime answers nothing: no association known
        QStringList shown;
        DialogHook hook([&](QDialog &dialog) {
            shown << dialog.objectName();
            return int(QDialog::Rejected);
        });
        shellOpenFile(nullptr, QStringLiteral("/books/a.txt"));
        QCOMPARE(shown, QStringList{QStringLiteral("ProgramChooserDialog")});
        // The association query is kept in launches but does not count as started, so started()
        // can be empty while launches has an entry.
        QVERIFY(recorder.started().isEmpty());
        QCOMPARE(recorder.launches.first().args,
                 (QStringList{QStringLiteral("query"), QStringLiteral("filetype"), QStringLiteral("/books/a.txt")}));
    }

    void shellOpenFileWithAssociationUsesTheOpener()
    {
        TempXdgData xdg;
        xdg.addEntry(xdg.dataDir(1), QStringLiteral("org.gnome.gedit.desktop"),
                     TempXdgData::entry("Gedit", "gedit %U"));
        QTemporaryDir dir;
        const QString book = TestFiles::write(dir, QStringLiteral("-n; x.txt"), "text");
        const QString xdgMime = QStringLiteral("xdg-mime");
        LaunchRecorder recorder;
        // Two answers are chained: the file gives text/plain, and that type gives the desktop
        // entry added above. The first is keyed by the absolute path although the call passes a
        // relative one, so the path must be made absolute before the query.
        recorder.answer({xdgMime, QStringLiteral("query"), QStringLiteral("filetype"), book}, 0, "text/plain\n");
        recorder.answer({xdgMime, QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")}, 0,
                        "org.gnome.gedit.desktop\n");
        QStringList shown;
        DialogHook hook([&](QDialog &dialog) {
            shown << dialog.objectName();
            return int(QDialog::Rejected);
        });
        // Given relative to the working folder, the name must still not look like an option.
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        shellOpenFile(nullptr, QStringLiteral("-n; x.txt"));
        // The working folder belongs to the whole process. It is put back before the checks,
        // because a failing check returns from the function at once.
        QDir::setCurrent(oldCurrent);
        QVERIFY(shown.isEmpty());
        QCOMPARE(recorder.started(), (QList<QStringList>{{QStringLiteral("xdg-open"), book}}));
    }

    void propertiesShowTheRealFile()
    {
        // The grouping and decimal signs in the size text depend on the default locale, so it is
        // fixed here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTemporaryDir dir;
        const QString path = TestFiles::write(dir, QStringLiteral("sub folder/红楼梦.txt"), QByteArray(5000, 'x'));
        QFile file(path);
        // setFileTime() works only on an open file, hence the open and close around it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser));

        QStringList values;
        // Both start at values the first dialog must change: the box is expected to be clear, and
        // -1 is neither Accepted nor Rejected.
        bool readOnly = true;
        int result = -1;
        DialogHook hook([&](QDialog &dialog) {
            values << dialog.objectName() << dialog.windowTitle();
            for (const char *name :
                 {"nameValue", "folderValue", "sizeValue", "modifiedValue", "permissionsValue", "ownerValue"})
                values << label(dialog, name);
            readOnly = dialog.findChild<QCheckBox *>(QStringLiteral("readOnly"))->isChecked();
            okButton(dialog)->click();
            result = dialog.result();
            return result;
        });
        showFileProperties(nullptr, path);
        const QFileInfo info(path);
        // The size is divided by 1024: 5000 / 1024 = 4.883, shown as 4.88 kB.
        QCOMPARE(values, (QStringList{QStringLiteral("FilePropertiesDialog"), QStringLiteral("属性"),
                                      QStringLiteral("红楼梦.txt"), dir.path() + QStringLiteral("/sub folder"),
                                      QStringLiteral("5,000 字节 (4.88 kB)"), QStringLiteral("2021-03-04 05:06:07"),
                                      QStringLiteral("-rw-r-----"), info.owner() + u':' + info.group()}));
        QVERIFY(!info.owner().isEmpty());
        QVERIFY(!readOnly);
        QCOMPARE(result, int(QDialog::Accepted));

        // Read-only follows the owner's write bit, also for root who could still write.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
        // The hook appends, so without this the index below would still find the first dialog's
        // text.
        values.clear();
        showFileProperties(nullptr, path);
        // Index 6 is the permissions text: object name and title come first, then name, folder,
        // size and modified time.
        QCOMPARE(values.at(6), QStringLiteral("-r--r--r--"));
        QVERIFY(readOnly);
    }

    // A book named in GBK is the file the dialog describes, not a missing one.
    void propertiesOfABookNamedInGbk()
    {
        QTemporaryDir dir;
        const QByteArray native = QFile::encodeName(dir.path()) + "/\xb5\xda\xd2\xbb\xd5\xc2.txt";
        // Opened with the raw bytes, since QFile would encode a QString name itself. The mode
        // gives the expected -rw-r----- as long as the umask leaves the group's read bit.
        const int fd = ::open(native.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0640);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "12345", 5), ssize_t(5));
        ::close(fd);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStringList values;
        DialogHook hook([&](QDialog &dialog) {
            for (const char *name : {"nameValue", "sizeValue", "permissionsValue"})
                values << label(dialog, name);
            return int(QDialog::Accepted);
        });
        // The decoded name is readable text, and the dialog has to get back from it to the same
        // bytes on disk to find the 5 bytes written above.
        showFileProperties(nullptr, NativePath::decode(native));
        QCOMPARE(values, (QStringList{QStringLiteral("第一章.txt"), QStringLiteral("5 字节 (5 bytes)"),
                                      QStringLiteral("-rw-r-----")}));
    }

    void propertiesSizeTexts()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(FilePropertiesDialog::sizeText(0), QStringLiteral("0 字节 (0 bytes)"));
        // The exact count is followed by the rounded one in steps of 1024: 1536 / 1024 = 1.50 kB,
        // and 5000000 / 1048576 = 4.768 gives 4.77 MB. Below 1024 the bytes are repeated without
        // decimals.
        QCOMPARE(FilePropertiesDialog::sizeText(1536), QStringLiteral("1,536 字节 (1.50 kB)"));
        QCOMPARE(FilePropertiesDialog::sizeText(5000000), QStringLiteral("5,000,000 字节 (4.77 MB)"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FilePropertiesDialog::sizeText(5000000), QStringLiteral("5.000.000 字节 (4,77 MB)"));
    }

    void openDocumentTrimsAndSkipsBlankText()
    {
        LaunchRecorder recorder;
        openDocument(QString());
        // \x01 is not white space to QString::trimmed(), so control characters have to count as
        // blank as well.
        openDocument(QStringLiteral(" \t\r\n\x01 "));
        QVERIFY(recorder.launches.isEmpty());

        openDocument(QStringLiteral("\t https://pagelark.example.org/主页 a.htm \r\n"));
        openDocument(QStringLiteral("/books/-x.txt"));
        openDocument(QString::fromUtf8(PAGELARK_HOME_PAGE));
        // Only the ends are trimmed. The space inside the address becomes %20 and 主页 its UTF-8
        // bytes in percent form, while a local path goes through as it is.
        QCOMPARE(recorder.started(),
                 (QList<QStringList>{{QStringLiteral("xdg-open"),
                                      QStringLiteral("https://pagelark.example.org/%E4%B8%BB%E9%A1%B5%20a.htm")},
                                     {QStringLiteral("xdg-open"), QStringLiteral("/books/-x.txt")},
                                     {QStringLiteral("xdg-open"), QString::fromUtf8(PAGELARK_HOME_PAGE)}}));
    }
};

QTEST_MAIN(ShellActionsTest)
#include "test_shell_actions.moc"
