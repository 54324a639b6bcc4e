/*
 * Exercises the M_SaveAs command from the reader window through to the written PNG files. A test
 * prepares a Reader, installs a dialog hook, and triggers the command; the hook plays the user's
 * part in SavePicturesDialog, and the test then looks at message boxes, files and pixels.
 * ModalDialogs::setHook is static, so a later hook takes the place of an earlier one, and a hook
 * must be set before the trigger it is to answer. Page indexes passed to the model start at 0,
 * while row texts and file names count from 1.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "export/PagePicture.h"
#include "export/SavePicturesDialog.h"
#include "platform/BookBytes.h"
#include "platform/ModalDialogs.h"
#include "reader/PagePainter.h"
#include "reader/PageView.h"
#include "text/FarPages.h"
#include "window/TFrmPagelark.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ReaderAccess;

namespace {
using ReaderFixture::bookOfPages;
using ReaderFixture::Reader;

// Chooses the rows, folder and format in the dialog and runs it; records what the window said
// while the dialog was up.
struct SaveDriver
{
    // Row captions as the list shows them, such as 第2页; left empty, no row is selected before
    // BtnAdd is clicked.
    QStringList rows;
    QString folder;
    int format = 2; // PNG
    bool called = false;
    bool savingWhileOpen = false;
    bool modalParent = false;

    // The hook captures this driver and the window by reference, so both must still exist whenever
    // a dialog runs through it. Window state is recorded before any control is touched, so it
    // describes the dialog as it was opened.
    void install(TFrmPagelark &window)
    {
        ModalDialogs::setHook([this, &window](QDialog &d) {
            called = true;
            savingWhileOpen = isSavingPictures(window);
            modalParent = d.parentWidget() == &window;
            auto &dialog = *qobject_cast<SavePicturesDialog *>(&d);
            // Every caption must match a row exactly, since first() is taken from the search
            // result without asking whether it is empty.
            for (const QString &row : rows)
                DialogTestSupport::listWidget(dialog, "RzListBox1")
                    ->findItems(row, Qt::MatchExactly)
                    .first()
                    ->setSelected(true);
            DialogTestSupport::button(dialog, "BtnAdd")->click();
            DialogTestSupport::lineEdit(dialog, "RzButtonEdit1")->setText(folder);
            DialogTestSupport::comboBox(dialog, "RzComboBox1")->setCurrentIndex(format);
            DialogTestSupport::button(dialog, "BtnOk")->click();
            // The result is read only after the run has been waited for; the click on BtnOk alone
            // does not show that the saving is over.
            DialogTestSupport::waitForRun(dialog);
            return dialog.result();
        });
    }
};

// QImage's comparison also takes the pixel format into account, so a loaded PNG and a freshly
// drawn picture are brought to one format before they are compared.
QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}
} // namespace

class ExportWindowTest : public QObject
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

    void withoutABookTheNoticeAndNoDialog()
    {
        Reader r;
        MessageBoxRecorder boxes;
        SaveDriver driver;
        // Installed although no dialog is expected: if one came up, called would turn true and the
        // check below would fail.
        driver.install(r.window());
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QVERIFY(!driver.called);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("请先打开一个文件"));
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        QCOMPARE(boxes.requests[0].icon, MessageBoxes::Icon::Information);
    }

    // A book shown at the page it was left at, its pages before it not laid out yet, saves no
    // pictures of them: it says so, and the dialog comes once they are.
    void pagesNotYetLaidOutAreNotSavedBlank()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString path = r.file(QStringLiteral("novel.txt"), bookOfPages(30));
        QVERIFY(openBook(r.window(), path, false));
        PageModel &model = pages(r.window());
        const PageGeometry geometry;
        std::shared_ptr<const BookBytes> bytes;
        QCOMPARE(BookBytes::open(path, bytes), BookBytes::Status::Ok);
        const LinePosition start = model.pageStart(20);
        // Gathered while the model still holds the whole book. Once the growth below has begun,
        // pages in the middle have no lines, and the place could no longer be described from it.
        const LeftPlace place{20, start, model.text().lineStart(start.SourceLine), model.pageCount(), geometry.wrap};
        // The first page laid out, the twentieth ahead of it.
        LayoutGrowth first;
        // Takes entries 0 to 40, which are 41 values and agree with lineCount. Entry 41 closes the
        // last of them and travels separately in endBound.
        first.bounds.assign(model.text().bounds()->begin(), model.text().bounds()->begin() + 41);
        first.endBound = (*model.text().bounds())[41];
        first.pageStarts = {model.pageStart(0), model.pageStart(1)};
        first.lineCount = 41;
        model.startGrowing(bytes, geometry);
        model.grow(first, geometry);
        QVERIFY(model.setFarPages(FarLayout::layOut(bytes, place, geometry), geometry));
        // Page 10 lies between the first page and the far place at index 20, so it has no lines
        // yet. This is the gap that would come out as a blank picture.
        QCOMPARE(model.lineCount(10), 0);
        SaveDriver driver;
        driver.install(r.window());
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QVERIFY(!driver.called);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QStringLiteral("这本书还在打开，有的页面还没有排好，请稍候再保存图片"));

        // With the far pages dropped and the growth stopped, the same command must reach the
        // dialog. The new hook only notes the dialog's type and rejects it, and the count of boxes
        // staying at 1 shows that the notice was not repeated.
        model.dropPagesAhead();
        model.stopGrowing(geometry);
        bool shown = false;
        ModalDialogs::setHook([&shown](QDialog &dialog) {
            shown = qobject_cast<SavePicturesDialog *>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QVERIFY(shown);
        QCOMPARE(boxes.requests.size(), 1);
    }

    void savedBookmarkedPageHasNoMarkNoShadowAndTheSheetSize()
    {
        Reader r;
        MessageBoxRecorder boxes;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("novel.txt"), bookOfPages(3)), false));
        // Both conditions are needed for the test to mean anything: with marks switched off or no
        // mark bitmap, a picture without a mark would prove nothing.
        QVERIFY(options(r.window()).ShowMarkInPage);
        QVERIFY(!pageMsg(r.window()).MarkBitmap.isNull());
        pages(r.window()).setBookmarked(1, true);
        QTemporaryDir out;
        SaveDriver driver;
        driver.rows = {QStringLiteral("第2页")};
        driver.folder = out.path();
        driver.install(r.window());
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QVERIFY(boxes.requests.isEmpty());
        QVERIFY(driver.called);
        QVERIFY(driver.savingWhileOpen);
        QVERIFY(driver.modalParent);
        QVERIFY(!isSavingPictures(r.window()));

        const QImage saved(QDir(out.path()).filePath(QStringLiteral("novel_第2页.png")));
        QCOMPARE(saved.size(), QSize(720, 1018));
        // The page measures 725 across in the model, and the picture leaves out the 5 pixels
        // beyond the sheet: 725 - 5 = 720.
        QCOMPARE(pages(r.window()).width(1) - 5, 720);

        // No mark: the picture is the page as drawn without its bookmark.
        pages(r.window()).setBookmarked(1, false);
        // The bookmark is taken off for this one drawing and put back right after, so the expected
        // picture holds no mark however draw treats bookmarks.
        const QImage unmarked = PagePicture::draw(pages(r.window()), 1, pageMsg(r.window()), textFont(r.window()),
                                                  options(r.window()).SmoothFont);
        pages(r.window()).setBookmarked(1, true);
        QCOMPARE(rgb(saved), rgb(unmarked));
        // ... which the surface's drawing with the mark is not.
        QImage marked(saved.size(), QImage::Format_RGB32);
        // A QImage made from a size alone has undefined pixels, so it needs a background before
        // anything is painted on it.
        marked.fill(Qt::white);
        PageDrawInput in;
        in.pageIndex = 1;
        in.width = pages(r.window()).width(1);
        in.height = pages(r.window()).height(1);
        in.bookmarked = true;
        for (const QByteArray &l : pages(r.window()).lines(1))
            in.lines << QString::fromLatin1(l);
        paintPage(marked, in, pageMsg(r.window()), textFont(r.window()), true, options(r.window()).SmoothFont, true,
                  false);
        // Guards the equality above: if the mark were not drawn in the first place, both
        // comparisons would come out equal.
        QVERIFY(rgb(marked) != rgb(saved));

        // No shadow: the last column and row are the sheet's black frame, nothing blended beside it.
        for (int y = 0; y < saved.height(); ++y)
            QCOMPARE(saved.pixel(saved.width() - 1, y), qRgb(0, 0, 0));
        for (int x = 0; x < saved.width(); ++x)
            QCOMPARE(saved.pixel(x, saved.height() - 1), qRgb(0, 0, 0));
        // At x = 718 the sheet is white again, so the black frame at x = 719 is a single pixel
        // wide here.
        QCOMPARE(saved.pixel(saved.width() - 2, saved.height() / 2), qRgb(255, 255, 255));
    }

    // 当前页 then 确定 saves the page being read; the folder saved into is where the dialog starts
    // next time, after a restart too.
    void currentPageSavesAndTheFolderIsRemembered()
    {
        Reader r;
        MessageBoxRecorder boxes;
        const QString book = r.book(QStringLiteral("novel.txt"), bookOfPages(5));
        QVERIFY(openBook(r.window(), book, false));
        goToPage(r.window(), 2);
        // goToPage takes the index 2 and currentPage answers 3, the number that also appears in
        // the saved file's name.
        QTRY_COMPARE(currentPage(r.window()), 3);
        QTemporaryDir out;
        QString shownFolder;
        ModalDialogs::setHook([&](QDialog &d) {
            auto &dialog = *qobject_cast<SavePicturesDialog *>(&d);
            // Read before the field is overwritten, so it holds the folder the dialog itself
            // proposed.
            shownFolder = DialogTestSupport::lineEdit(dialog, "RzButtonEdit1")->text();
            DialogTestSupport::button(dialog, "BtnCurrentPage")->click();
            DialogTestSupport::lineEdit(dialog, "RzButtonEdit1")->setText(out.path());
            DialogTestSupport::comboBox(dialog, "RzComboBox1")->setCurrentIndex(2);
            DialogTestSupport::button(dialog, "BtnOk")->click();
            DialogTestSupport::waitForRun(dialog);
            return dialog.result();
        });
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QVERIFY(boxes.requests.isEmpty());
        // Nothing has been saved yet, so the proposal is the folder of the open book, with a
        // closing slash.
        QCOMPARE(shownFolder, QFileInfo(book).absolutePath() + u'/');
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("novel_第3页.png")});

        r.close();
        // The folder is stored in the file system's own encoding with a slash at its end, and
        // lines end in CR LF.
        QVERIFY(r.stored(QStringLiteral("Options.ini"))
                    .contains("[SAVEPIC]\r\nFolder=" + QFile::encodeName(out.path()) + "/\r\n"));
        r.start();
        QVERIFY(openBook(r.window(), book, false));
        // This hook only reads the proposal and cancels. The temporary folder is still in scope,
        // so the remembered path exists when the dialog starts there.
        ModalDialogs::setHook([&](QDialog &d) {
            shownFolder = DialogTestSupport::lineEdit(d, "RzButtonEdit1")->text();
            return int(QDialog::Rejected);
        });
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QCOMPARE(shownFolder, out.path() + u'/');
    }

    void autoScrollWaitsWhileTheDialogIsUp()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(2)), false));
        bool saving = false;
        bool modal = false;
        // Clearing the hook lets the dialog run its own event loop. The trigger below then returns
        // only once the dialog is closed, so the timer has to be armed first; it fires inside that
        // loop and rejects the dialog.
        ModalDialogs::setHook({});
        // The real modal loop, closed from inside it.
        QTimer::singleShot(0, [&] {
            saving = isSavingPictures(r.window());
            QWidget *dialog = QApplication::activeModalWidget();
            modal = qobject_cast<SavePicturesDialog *>(dialog) != nullptr;
            if (dialog)
                qobject_cast<QDialog *>(dialog)->reject();
        });
        trigger(r.window(), QStringLiteral("M_SaveAs"));
        QVERIFY(saving);
        QVERIFY(modal);
        // The state is bound to the dialog's lifetime: cancelling clears it just as a finished
        // save does.
        QVERIFY(!isSavingPictures(r.window()));
    }
};

// QTEST_MAIN supplies main() with an application object. The moc include after it is needed
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ExportWindowTest)
#include "test_export_window.moc"
