/*
 * Checks the dialog that saves chosen pages as pictures, by pressing its real buttons. Page rows
 * move between two lists, then OK checks the input and calls the draw function for each chosen
 * page, writing one file per page. The tests pass plain coloured images as the draw function, so
 * the pixels in a file tell which page it came from. Message boxes go to a recorder and modal
 * dialogs to a hook, so nothing waits for a user. A run goes on after the click on OK, so tests
 * that save wait for its end before looking at files or results.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "export/SavePicturesDialog.h"
#include "platform/ModalDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ReaderAccess;

namespace {
using DialogTestSupport::button;
using DialogTestSupport::child;
using DialogTestSupport::lineEdit;
using DialogTestSupport::listWidget;
using DialogTestSupport::waitForRun;

QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Any earlier selection is dropped first. Each text must be in the list, because first() has
// nothing to return when the search finds no row.
void select(QListWidget *list, const QStringList &texts)
{
    list->clearSelection();
    for (const QString &text : texts)
        list->findItems(text, Qt::MatchExactly).first()->setSelected(true);
}

// Hidden files are listed as well, so a temporary file left behind by a save would break the
// comparison. Sorting by name makes the order fixed.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Small, so that saving is quick, and of an uncommon size that can be recognised when the file is
// read back.
QImage plainPage(const QColor &colour)
{
    QImage image(72, 101, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A failing check returns from the test at once. The destructor still runs then, so a hook that
// refers to the test's locals does not stay set for the next test.
struct HookGuard
{
    ~HookGuard()
    {
        ModalDialogs::setHook({});
    }
};
} // namespace

class SavePicturesDialogTest : public QObject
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

    void controlsAtStart()
    {
        // The draw function may be empty as long as nothing is saved. The dots in the name matter
        // for the prefix checked below.
        SavePicturesDialog d(10, QStringLiteral("/books/my.book.txt"), {});
        QCOMPARE(d.windowTitle(), QStringLiteral("另存为图片"));
        QCOMPARE(d.size(), QSize(452, 316));
        // Equal least and greatest sizes mean that the user cannot resize the dialog.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QCOMPARE(d.font().family(), QStringLiteral("宋体"));
        QCOMPARE(d.font().pixelSize(), 12);
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("所有页面"));
        QCOMPARE(child<QLabel>(d, "Label2")->text(), QStringLiteral("需要保存的页面"));
        QCOMPARE(child<QLabel>(d, "Label3")->text(), QStringLiteral("保存路径"));
        QCOMPARE(child<QLabel>(d, "Label4")->text(), QStringLiteral("文件名前缀"));
        QCOMPARE(child<QLabel>(d, "Label5")->text(), QStringLiteral("文件类型"));
        // Numbers are padded to the digits of the page count: with 10 pages the first row reads
        // 01.
        QStringList expected;
        for (int n = 1; n <= 10; ++n)
            expected << QStringLiteral("第%1页").arg(n, 2, 10, QLatin1Char('0'));
        QCOMPARE(rows(listWidget(d, "RzListBox1")), expected);
        QCOMPARE(listWidget(d, "RzListBox2")->count(), 0);
        QCOMPARE(listWidget(d, "RzListBox1")->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(listWidget(d, "RzListBox2")->selectionMode(), QAbstractItemView::ExtendedSelection);
        const QList<std::pair<QPushButton *, QStringList>> buttons = {
            {button(d, "BtnAddAll"), {QStringLiteral(">>"), QStringLiteral("添加全部")}},
            {button(d, "BtnAdd"), {QStringLiteral(">"), QStringLiteral("添加已选择")}},
            {button(d, "BtnDel"), {QStringLiteral("<"), QStringLiteral("移除已选择")}},
            {button(d, "BtnDelAll"), {QStringLiteral("<<"), QStringLiteral("移除全部")}},
        };
        for (const auto &[button, texts] : buttons) {
            QCOMPARE(button->text(), texts[0]);
            QCOMPARE(button->toolTip(), texts[1]);
        }
        // The prefix ends at the first dot, so my.book.txt gives "my" and not "my.book". The
        // folder keeps its trailing separator.
        QCOMPARE(lineEdit(d, "RzEdit1")->text(), QStringLiteral("my"));
        QCOMPARE(lineEdit(d, "RzButtonEdit1")->text(), QStringLiteral("/books/"));
        QCOMPARE(child<QComboBox>(d, "RzComboBox1")->count(), 4);
        QCOMPARE(child<QComboBox>(d, "RzComboBox1")->itemText(0), QStringLiteral("JPEG"));
        QCOMPARE(child<QComboBox>(d, "RzComboBox1")->itemText(1), QStringLiteral("GIF"));
        QCOMPARE(child<QComboBox>(d, "RzComboBox1")->itemText(2), QStringLiteral("PNG"));
        QCOMPARE(child<QComboBox>(d, "RzComboBox1")->itemText(3), QStringLiteral("BMP"));
        QCOMPARE(child<QComboBox>(d, "RzComboBox1")->currentText(), QStringLiteral("JPEG"));
        QCOMPARE(button(d, "BtnOk")->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(button(d, "BtnCancel")->text(), QStringLiteral("取消(&C)"));
        QVERIFY(child<QFrame>(d, "RzPanel1")->isHidden());
        QCOMPARE(child<QLabel>(d, "Label6")->text(), QStringLiteral("正在保存，请稍候..."));
        QVERIFY(!child<QProgressBar>(d, "RzProgressBar1")->isTextVisible());
        QCOMPARE(child<QAction>(d, "RzButtonEdit1Button")->objectName(), QStringLiteral("RzButtonEdit1Button"));
    }

    void onePageBook()
    {
        SavePicturesDialog d(1, QStringLiteral("/b/x.txt"), {});
        // A count of one digit needs no padding, so the row has a bare 1.
        QCOMPARE(rows(listWidget(d, "RzListBox1")), QStringList{QStringLiteral("第1页")});
    }

    void rowsStayInPageOrderAfterMoves()
    {
        SavePicturesDialog d(12, QStringLiteral("/b/x.txt"), {});
        // Picked in the order 10, 3, 7, and expected in page order: the target list is sorted by
        // page and not by the order of choosing.
        select(listWidget(d, "RzListBox1"),
               {QStringLiteral("第10页"), QStringLiteral("第03页"), QStringLiteral("第07页")});
        QTest::mouseClick(button(d, "BtnAdd"), Qt::LeftButton);
        QCOMPARE(rows(listWidget(d, "RzListBox2")),
                 (QStringList{QStringLiteral("第03页"), QStringLiteral("第07页"), QStringLiteral("第10页")}));
        QCOMPARE(listWidget(d, "RzListBox1")->count(), 9);
        select(listWidget(d, "RzListBox1"), {QStringLiteral("第01页"), QStringLiteral("第12页")});
        QTest::mouseClick(button(d, "BtnAdd"), Qt::LeftButton);
        // The second batch goes in between and around the rows already there. Appending it would
        // put page 1 after page 10.
        QCOMPARE(rows(listWidget(d, "RzListBox2")),
                 (QStringList{QStringLiteral("第01页"), QStringLiteral("第03页"), QStringLiteral("第07页"),
                              QStringLiteral("第10页"), QStringLiteral("第12页")}));
        select(listWidget(d, "RzListBox2"), {QStringLiteral("第07页"), QStringLiteral("第01页")});
        QTest::mouseClick(button(d, "BtnDel"), Qt::LeftButton);
        QCOMPARE(rows(listWidget(d, "RzListBox2")),
                 (QStringList{QStringLiteral("第03页"), QStringLiteral("第10页"), QStringLiteral("第12页")}));
        // Pages 1 and 7 return to their own places among the rows that stayed, so moving back
        // keeps the order too.
        QCOMPARE(rows(listWidget(d, "RzListBox1")),
                 (QStringList{QStringLiteral("第01页"), QStringLiteral("第02页"), QStringLiteral("第04页"),
                              QStringLiteral("第05页"), QStringLiteral("第06页"), QStringLiteral("第07页"),
                              QStringLiteral("第08页"), QStringLiteral("第09页"), QStringLiteral("第11页")}));
        QTest::mouseClick(button(d, "BtnAddAll"), Qt::LeftButton);
        QCOMPARE(listWidget(d, "RzListBox1")->count(), 0);
        QCOMPARE(rows(listWidget(d, "RzListBox2")).first(), QStringLiteral("第01页"));
        QCOMPARE(rows(listWidget(d, "RzListBox2")).last(), QStringLiteral("第12页"));
        QCOMPARE(listWidget(d, "RzListBox2")->count(), 12);
        QTest::mouseClick(button(d, "BtnDelAll"), Qt::LeftButton);
        QCOMPARE(listWidget(d, "RzListBox2")->count(), 0);
        QStringList all;
        for (int n = 1; n <= 12; ++n)
            all << QStringLiteral("第%1页").arg(n, 2, 10, QLatin1Char('0'));
        QCOMPARE(rows(listWidget(d, "RzListBox1")), all);
    }

    void checkSaveInputMessages()
    {
        QTemporaryDir dir;
        MessageBoxRecorder boxes;
        // Counts the pages drawn, to show that refused input stops before any drawing.
        int draws = 0;
        SavePicturesDialog d(3, dir.filePath(QStringLiteral("a.txt")), [&draws](int) {
            ++draws;
            return plainPage(Qt::white);
        });
        // Nothing has been chosen yet, which gives the first message. Each later step repairs the
        // last complaint and brings in the next one, so the four messages also fix the order of
        // the checks: pages, folder, prefix.
        QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        QTest::mouseClick(button(d, "BtnAddAll"), Qt::LeftButton);
        lineEdit(d, "RzButtonEdit1")->setText(dir.filePath(QStringLiteral("missing")));
        QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        lineEdit(d, "RzButtonEdit1")
            ->setText(TestFiles::write(dir, QStringLiteral("file.txt"), "x")); // a file, not a folder
        QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        lineEdit(d, "RzButtonEdit1")->setText(dir.path());
        lineEdit(d, "RzEdit1")->setText(QStringLiteral("why?"));
        QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        QCOMPARE(boxes.requests.size(), 4);
        const QStringList texts{QStringLiteral("请添加需要保存的页面"), QStringLiteral("保存路径不存在"),
                                QStringLiteral("保存路径不存在"), QStringLiteral("文件名前缀中有不合法字符")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(boxes.requests[i].text, texts[i]);
            QCOMPARE(boxes.requests[i].caption, QStringLiteral("提示"));
            QCOMPARE(boxes.requests[i].icon, MessageBoxes::Icon::Information);
        }
        QCOMPARE(draws, 0);
        // The one file present is the one the test wrote itself.
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("file.txt")});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // 東方: its second byte is the code of "|", and it is accepted.
        lineEdit(d, "RzEdit1")->setText(QStringLiteral("東方"));
        // Called directly, so the input is judged without starting a run. The recorder still
        // holding four boxes shows that no complaint was made.
        QVERIFY(d.checkSaveInput());
        QCOMPARE(boxes.requests.size(), 4);
    }

    void runSavesChosenPagesInOrderWithProgress()
    {
        QTemporaryDir dir;
        MessageBoxRecorder boxes;
        // The draw function has to look at the dialog, but it is passed to that dialog's
        // constructor. The pointer is filled in after construction and before OK is pressed, so it
        // is valid at the first call.
        SavePicturesDialog *dialog = nullptr;
        QList<QList<int>> seen; // page, progress value, maximum, panel shown, OK and Cancel enabled, dialog shown
        SavePicturesDialog d(12, QStringLiteral("/elsewhere/story.txt"), [&](int page) {
            seen.append({page, child<QProgressBar>(*dialog, "RzProgressBar1")->value(),
                         child<QProgressBar>(*dialog, "RzProgressBar1")->maximum(),
                         int(child<QFrame>(*dialog, "RzPanel1")->isVisible()),
                         int(button(*dialog, "BtnOk")->isEnabled()), int(button(*dialog, "BtnCancel")->isEnabled()),
                         int(dialog->isVisible())});
            dialog->reject(); // closing during the run does not stop it
            // The page index is turned into the red value: index 2 gives 40 and index 9 gives 180,
            // which the saved files are checked against.
            return plainPage(QColor(page * 20, 0, 0));
        });
        dialog = &d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Page 10 is added before page 3, while the pictures must still be drawn in page order.
        select(listWidget(d, "RzListBox1"), {QStringLiteral("第10页")});
        QTest::mouseClick(button(d, "BtnAdd"), Qt::LeftButton);
        select(listWidget(d, "RzListBox1"), {QStringLiteral("第03页")});
        QTest::mouseClick(button(d, "BtnAdd"), Qt::LeftButton);
        lineEdit(d, "RzButtonEdit1")->setText(dir.path()); // no trailing separator
        lineEdit(d, "RzEdit1")->setText(QStringLiteral("story"));
        child<QComboBox>(d, "RzComboBox1")->setCurrentText(QStringLiteral("PNG"));
        QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        waitForRun(d);
        QCOMPARE(boxes.requests.size(), 0);
        // The first entry reads: index 2, progress 1 of 2, panel shown, both buttons off, dialog
        // visible. The progress counts the page being drawn, not the pages done. The last 1 of the
        // second entry shows that the reject() during the first page did not hide the dialog.
        QCOMPARE(seen, (QList<QList<int>>{{2, 1, 2, 1, 0, 0, 1}, {9, 2, 2, 1, 0, 0, 1}}));
        // The file name is prefix, underscore, row text and ending. The names lack nothing
        // although the folder was entered without a trailing separator.
        QCOMPARE(filesIn(dir), (QStringList{QStringLiteral("story_第03页.png"), QStringLiteral("story_第10页.png")}));
        const QImage third(dir.filePath(QStringLiteral("story_第03页.png")));
        QCOMPARE(third.size(), QSize(72, 101));
        QCOMPARE(third.pixelColor(3, 3), QColor(40, 0, 0));
        QCOMPARE(QImage(dir.filePath(QStringLiteral("story_第10页.png"))).pixelColor(3, 3), QColor(180, 0, 0));
        // The run's own result replaces the one from the reject() calls made while drawing.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QVERIFY(child<QFrame>(d, "RzPanel1")->isHidden());
    }

    void savingTwiceReplacesAndEmptyPrefixStartsWithUnderscore()
    {
        QTemporaryDir dir;
        MessageBoxRecorder boxes;
        // Two dialogs save the same page to the same folder, red first and blue second.
        for (const QColor &colour : {QColor(Qt::red), QColor(Qt::blue)}) {
            SavePicturesDialog d(1, dir.filePath(QStringLiteral("b.txt")), [colour](int) { return plainPage(colour); });
            QTest::mouseClick(button(d, "BtnAddAll"), Qt::LeftButton);
            lineEdit(d, "RzEdit1")->clear();
            child<QComboBox>(d, "RzComboBox1")->setCurrentText(QStringLiteral("BMP"));
            QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
            waitForRun(d);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // No box at all: an existing picture is replaced without a question.
        QCOMPARE(boxes.requests.size(), 0);
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("_第1页.bmp")});
        // BMP keeps colours exactly, so the pixel can be compared with plain blue. JPEG could
        // shift it slightly.
        QCOMPARE(QImage(dir.filePath(QStringLiteral("_第1页.bmp"))).pixelColor(0, 0), QColor(Qt::blue));
    }

    void anErrorIsShownAndTheDialogStaysOpen()
    {
        QTemporaryDir dir;
        MessageBoxRecorder boxes;
        SavePicturesDialog d(3, dir.filePath(QStringLiteral("b.txt")), [](int) { return plainPage(Qt::gray); });
        d.show();
        QTest::mouseClick(button(d, "BtnAddAll"), Qt::LeftButton);
        // 300 characters are more than common file systems accept in one name, while the
        // characters themselves pass the prefix check. The failure thus comes from the save and
        // not from the input check.
        lineEdit(d, "RzEdit1")->setText(QString(300, u'p'));
        QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        waitForRun(d);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Error);
        QVERIFY(boxes.requests[0].text.startsWith(QStringLiteral("无法保存图片 ") + dir.path() + u'/'));
        // The system's own reason follows the path in the message.
        QVERIFY(boxes.requests[0].text.contains(QStringLiteral("File name too long"), Qt::CaseInsensitive));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(child<QFrame>(d, "RzPanel1")->isHidden());
        QVERIFY(button(d, "BtnOk")->isEnabled());
        QVERIFY(button(d, "BtnCancel")->isEnabled());
        // The failed save leaves no empty or partial file behind.
        QVERIFY(filesIn(dir).isEmpty());
        QCOMPARE(listWidget(d, "RzListBox2")->count(), 3); // everything as it was, for a correction

        // A page that fails half-way keeps the pictures before it.
        boxes.requests.clear();
        // A null image for index 1 stands for a page that cannot be drawn, with good pages before
        // and after it.
        SavePicturesDialog second(3, dir.filePath(QStringLiteral("b.txt")),
                                  [](int page) { return page == 1 ? QImage() : plainPage(Qt::gray); });
        QTest::mouseClick(button(second, "BtnAddAll"), Qt::LeftButton);
        QTest::mouseClick(button(second, "BtnOk"), Qt::LeftButton);
        waitForRun(second);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("无法绘制页面 第2页"));
        // The first page was written before the failure and stays, and the third is not tried. The
        // ending is jpg because the type was left at its first choice.
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("b_第1页.jpg")});
    }

    void cancelClosesWithoutSaving()
    {
        QTemporaryDir dir;
        int draws = 0;
        SavePicturesDialog d(2, dir.filePath(QStringLiteral("b.txt")), [&draws](int) {
            ++draws;
            return plainPage(Qt::white);
        });
        d.show();
        QTest::mouseClick(button(d, "BtnAddAll"), Qt::LeftButton);
        QTest::mouseClick(button(d, "BtnCancel"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        // Pages had been chosen, so it is Cancel, and not an empty list, that keeps the draw
        // function from being called.
        QCOMPARE(draws, 0);
        QVERIFY(filesIn(dir).isEmpty());
    }

    void folderButton()
    {
        HookGuard guard;
        // Two folders, so that the place where the file dialog starts cannot be mistaken for the
        // one chosen in it.
        QTemporaryDir start, chosen;
        SavePicturesDialog d(2, start.filePath(QStringLiteral("b.txt")), {});
        QString startedAt;
        // The hook plays the user: it notes where the dialog starts, moves it to the other folder
        // and accepts.
        ModalDialogs::setHook([&](QDialog &dialog) {
            auto *fd = qobject_cast<QFileDialog *>(&dialog);
            startedAt = fd->directory().absolutePath();
            fd->setDirectory(chosen.path());
            return int(QDialog::Accepted);
        });
        child<QAction>(d, "RzButtonEdit1Button")->trigger();
        QCOMPARE(startedAt, QDir(start.path()).absolutePath());
        // Both sides are made absolute through QDir, so a trailing separator in the field does not
        // matter.
        QCOMPARE(QDir(lineEdit(d, "RzButtonEdit1")->text()).absolutePath(), QDir(chosen.path()).absolutePath());

        // Cancelled: the starting folder stays; a missing folder in the field stays untouched.
        ModalDialogs::setHook([](QDialog &) { return int(QDialog::Rejected); });
        lineEdit(d, "RzButtonEdit1")->setText(start.path());
        child<QAction>(d, "RzButtonEdit1Button")->trigger();
        QCOMPARE(lineEdit(d, "RzButtonEdit1")->text(), start.path());
        // With no such folder to start from the button must still work, and cancelling leaves the
        // typed text for the user to correct.
        lineEdit(d, "RzButtonEdit1")->setText(QStringLiteral("/no/such/folder"));
        child<QAction>(d, "RzButtonEdit1Button")->trigger();
        QCOMPARE(lineEdit(d, "RzButtonEdit1")->text(), QStringLiteral("/no/such/folder"));
    }

    void runShowsTheDialogModally()
    {
        HookGuard guard;
        QStringList offered;
        QString prefix;
        // The values are copied out while the hook runs, because the dialog belongs to run() and
        // cannot be asked after it returns.
        ModalDialogs::setHook([&](QDialog &dialog) {
            auto *d = qobject_cast<SavePicturesDialog *>(&dialog);
            offered = rows(listWidget(*d, "RzListBox1"));
            prefix = lineEdit(*d, "RzEdit1")->text();
            return int(QDialog::Rejected);
        });
        SavePicturesDialog::run(nullptr, 3, QStringLiteral("/b/红楼梦.txt"), {});
        QCOMPARE(offered, (QStringList{QStringLiteral("第1页"), QStringLiteral("第2页"), QStringLiteral("第3页")}));
        // The prefix drops the folder and the ending, and the Chinese name comes through
        // unchanged.
        QCOMPARE(prefix, QStringLiteral("红楼梦"));
    }
    void rangeBoxMovesTheListedPages()
    {
        MessageBoxRecorder boxes;
        // With 120 pages the rows have three digits, which the expected texts below depend on.
        SavePicturesDialog d(120, QStringLiteral("/b/x.txt"), {});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(lineEdit(d, "EditPageRange")->placeholderText(), QStringLiteral("1,3-5"));
        QCOMPARE(d.size(), QSize(452, 316));
        for (QWidget *added :
             {static_cast<QWidget *>(lineEdit(d, "EditPageRange")), static_cast<QWidget *>(button(d, "BtnAddRange")),
              static_cast<QWidget *>(button(d, "BtnCurrentPage"))}) {
            // The range box and its buttons must find room inside the unchanged dialog size and
            // may not cover the controls that were laid out before them.
            QVERIFY(d.rect().contains(added->geometry()));
            for (QWidget *old :
                 {static_cast<QWidget *>(button(d, "BtnOk")),
                  static_cast<QWidget *>(child<QComboBox>(d, "RzComboBox1")),
                  static_cast<QWidget *>(lineEdit(d, "RzEdit1")), static_cast<QWidget *>(listWidget(d, "RzListBox1"))})
                QVERIFY2(!added->geometry().intersects(old->geometry()), qPrintable(added->objectName()));
        }
        // The text has a space after the second comma, which must be accepted.
        QTest::keyClicks(lineEdit(d, "EditPageRange"), QStringLiteral("1,3-5, 100"));
        QTest::keyClick(lineEdit(d, "EditPageRange"), Qt::Key_Return); // adds; does not press OK
        QCOMPARE(rows(listWidget(d, "RzListBox2")),
                 (QStringList{QStringLiteral("第001页"), QStringLiteral("第003页"), QStringLiteral("第004页"),
                              QStringLiteral("第005页"), QStringLiteral("第100页")}));
        // Five of the 120 pages moved, which leaves 115.
        QCOMPARE(listWidget(d, "RzListBox1")->count(), 115);
        QVERIFY(d.isVisible());
        QVERIFY(boxes.requests.isEmpty());
        // Pages already chosen are skipped; the button does what Enter does.
        lineEdit(d, "EditPageRange")->setText(QStringLiteral("4-6"));
        // Pages 4 and 5 are chosen already, so the range 4-6 adds one row and the count goes from
        // 5 to 6. Page 100 stays last because page 6 is sorted in before it.
        button(d, "BtnAddRange")->click();
        QCOMPARE(listWidget(d, "RzListBox2")->count(), 6);
        QCOMPARE(listWidget(d, "RzListBox2")->item(5)->text(), QStringLiteral("第100页"));
        // A list that is not one, or names a page the book has not, moves nothing and says so.
        for (const QString &bad :
             {QStringLiteral("7-x"), QStringLiteral("5-3"), QStringLiteral("121"), QStringLiteral("0")}) {
            // In turn: not a number, a range that runs backwards, one page past the end, and 0
            // although pages count from 1.
            lineEdit(d, "EditPageRange")->setText(bad);
            button(d, "BtnAddRange")->click();
            QCOMPARE(listWidget(d, "RzListBox2")->count(), 6);
        }
        // One message for each of the four entries, and none from the valid ranges before them.
        QCOMPARE(boxes.requests.size(), 4);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("页码范围无效\r\n7-x"));
    }

    // 当前页 puts the page being read among the pages to save, selected there; asked again it stays
    // there once.
    void currentPageIsShownAtOpenAndAddedOnRequest()
    {
        HookGuard guard;
        // Starts at -1, so a hook that never ran cannot pass for "nothing selected".
        int selectedAtOpen = -1;
        bool inView = false;
        QStringList selected;
        QList<int> counts;
        bool buttonEnabled = false;
        ModalDialogs::setHook([&](QDialog &dialog) {
            auto *d = qobject_cast<SavePicturesDialog *>(&dialog);
            d->show();
            // Lets the dialog finish showing and laying out, without which the row's place in the
            // list would not be settled.
            QCoreApplication::processEvents();
            selectedAtOpen = int(listWidget(*d, "RzListBox1")->selectedItems().size());
            // No page has been moved yet, so the row number is still the page index.
            const QRect row = listWidget(*d, "RzListBox1")->visualItemRect(listWidget(*d, "RzListBox1")->item(3999));
            inView = listWidget(*d, "RzListBox1")->viewport()->rect().contains(row);
            buttonEnabled = button(*d, "BtnCurrentPage")->isEnabled();
            selected << button(*d, "BtnCurrentPage")->text();
            // This row must stay where it is: the button moves the current page, not whatever is
            // selected.
            listWidget(*d, "RzListBox1")->item(5)->setSelected(true); // a selection of the reader's own
            button(*d, "BtnCurrentPage")->click();
            for (QListWidgetItem *item : listWidget(*d, "RzListBox2")->selectedItems())
                selected << item->text();
            counts << int(listWidget(*d, "RzListBox1")->count()) << int(listWidget(*d, "RzListBox2")->count());
            button(*d, "BtnCurrentPage")->click(); // already chosen
            for (QListWidgetItem *item : listWidget(*d, "RzListBox2")->selectedItems())
                selected << item->text();
            counts << int(listWidget(*d, "RzListBox1")->count()) << int(listWidget(*d, "RzListBox2")->count());
            return int(QDialog::Rejected);
        });
        // The last argument is an index from 0, so 3999 is page 4000, and a book of 41260 pages
        // pads it to five digits. So long a list also means that the row comes into view only if
        // the dialog scrolls to it.
        SavePicturesDialog::run(nullptr, 41260, QStringLiteral("/b/x.txt"), {}, 3999);
        // The current page is scrolled into view but not selected, so pressing the add button at
        // once would not pick it up unasked.
        QCOMPARE(selectedAtOpen, 0);
        QVERIFY(inView);
        QVERIFY(buttonEnabled);
        QCOMPARE(selected,
                 (QStringList{QStringLiteral("当前页"), QStringLiteral("第04000页"), QStringLiteral("第04000页")}));
        // One page moves, leaving 41259. The second click gives the same pair, so the page is
        // neither added again nor taken back.
        QCOMPARE(counts, (QList<int>{41259, 1, 41259, 1}));

        // No page being read: nothing to select.
        SavePicturesDialog none(3, QStringLiteral("/b/x.txt"), {});
        // -1 means that no page is being read, and the button is then disabled.
        none.setCurrentPage(-1);
        QVERIFY(!button(none, "BtnCurrentPage")->isEnabled());
    }
};

QTEST_MAIN(SavePicturesDialogTest)
#include "test_save_pictures_dialog.moc"
