/*
 * Checks the options dialog from two sides: some tests build it, call fill and read its controls
 * and values(), while others go through the modal OptionsDialog::run, driven by a lambda. Both
 * start from sample(), a fixed set of options that names pattern.bmp as background picture. That
 * picture comes from a temporary application home, so a test first writes the files it needs into
 * PagePic and only then fills or runs the dialog. Preview checks compare the label's pixmap with a
 * tiling computed here. Runs that end in OK must give back what the controls show, and cancelled
 * runs must leave the caller's values alone.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "settings/ClampingSpinBox.h"
#include "settings/ColorSwatch.h"
#include "window/OptionsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

// QTest::addColumn and QFETCH carry OptionsDialogValues through the meta-type system, which needs
// this declaration. It has to stand at global scope, before the first use, so it cannot move into
// the anonymous namespace below.
Q_DECLARE_METATYPE(OptionsDialogValues)

namespace {
using DialogTestSupport::button;
using DialogTestSupport::checkBox;
using DialogTestSupport::child;
using DialogTestSupport::comboBox;

ClampingSpinBox *spin(const QDialog &d, const char *name)
{
    return child<ClampingSpinBox>(d, name);
}

ColorSwatch *swatch(const QDialog &d, const char *name)
{
    return child<ColorSwatch>(d, name);
}

// The list of background pictures and the label that previews the chosen one.
QComboBox *pictures(const QDialog &d)
{
    return comboBox(d, "RzComboBox1");
}

QLabel *preview(const QDialog &d)
{
    return child<QLabel>(d, "Image1");
}

// A small picture with a different colour in every pixel, so tiling shows in the preview.
QImage patternPicture()
{
    // The size is chosen against the 215 by 65 preview: 215 is 30 tiles of 7 and 5 columns more,
    // so the last tile is cut, while 65 is exactly 13 tiles of 5. Red tells the column and green
    // the row, and the largest values (180, 200 and 164) stay below 256, so no two pixels are
    // alike.
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 50, 100 + x * 10 + y));
    return picture;
}

// QVERIFY expands to a plain return on failure, so a helper that uses it must return void, and a
// failure here ends the helper but not the test that called it. QImage::save creates no folders,
// so PagePic must already exist in the home.
void writePicture(const TestFiles::TempAppHome &home, const QString &name)
{
    QVERIFY(patternPicture().save(home.file(QStringLiteral("PagePic/") + name), "BMP"));
}

// The file is closed and flushed when f goes out of scope, so the bytes are on disk once the call
// returns. Empty bytes still create a file, of length zero, which the "empty" row of
// corruptPictureStillOpens relies on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What the preview must show: the picture repeated from the top-left corner.
QImage tiled(const QImage &picture)
{
    // This must match the preview label's size, which tabsControlsAndTexts pins to the same 215 by
    // 65. As an example, pixel (214, 64) takes source pixel (4, 4), as 214 % 7 = 4 and 64 % 5 = 4.
    QImage out(215, 65, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, picture.pixel(x % picture.width(), y % picture.height()));
    return out;
}

// QImage's comparison also takes the pixel format into account, and a pixmap may convert to
// another one. Bringing it to RGB32, the format of tiled(), leaves only size and colours to
// decide.
QImage shownPreview(const OptionsDialog &d)
{
    return preview(d)->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Values that sit side by side in the dialog differ on purpose: 12 against 7, clear files against
// keep folders, page colour against view colour. Two controls wired the wrong way round would
// therefore show. Both counts lie within 5 to 30, so clamping does not alter them.
OptionsDialogValues sample()
{
    OptionsDialogValues v;
    Options &o = v.options;
    o.HisFileCount = 12;
    o.HisFolderCount = 7;
    o.ClearFileHis = true;
    o.ClearFolderHis = false;
    o.AutoLocation = false;
    o.AutoOpenNext = true;
    o.SmoothFont = false;
    o.ShowMarkInPage = true;
    o.UseBg = true;
    o.PageColor = int(colorToInt(QColor(250, 240, 220)));
    o.ViewColor = int(colorToInt(QColor(157, 157, 157)));
    o.BgFile = QStringLiteral("pattern.bmp");
    return v;
}

// The same values with every switch turned over, so each box is seen to follow its own value.
OptionsDialogValues inverted(OptionsDialogValues v)
{
    // v is a copy, so the pointers in the list flip the switches of the result and not those of
    // the caller. A new switch in Options has to be added to this list to be covered by the second
    // data row.
    Options &o = v.options;
    for (bool *b : {&o.ClearFileHis, &o.ClearFolderHis, &o.AutoLocation, &o.AutoOpenNext, &o.SmoothFont,
                    &o.ShowMarkInPage, &o.UseBg})
        *b = !*b;
    // Swapping gives 7 and 12, which are still inside the spin boxes' range, so the round trip
    // stays exact.
    std::swap(o.HisFileCount, o.HisFolderCount);
    std::swap(o.PageColor, o.ViewColor);
    return v;
}

// Runs OptionsDialog::run with the dialog shown and driven by drive; colour dialogs opened from it
// answer colorAnswer (invalid: Cancel). A dialog still open afterwards counts as cancelled.
bool runOptions(OptionsDialogValues &values, std::function<void(OptionsDialog &)> drive, QColor colorAnswer = QColor())
{
    // One hook serves both kinds of dialog, since a colour dialog opened while drive is running
    // comes through here as well. Colour dialogs are tried first, so that drive is handed only the
    // others.
    ModalDialogs::setHook([drive, colorAnswer](QDialog &dialog) {
        // The condition asks whether there is an answer, not what it is: a cancelled colour dialog
        // also returns from here with its result.
        if (const auto answered = DialogTestSupport::answerColourDialog(dialog, colorAnswer))
            return *answered;
        return DialogTestSupport::driveShown(dialog, drive);
    });
    const bool ok = OptionsDialog::run(nullptr, values);
    // The hook outlives this call unless it is cleared, and drive often holds references to locals
    // of the calling test. Left in place, it would also answer dialogs of later tests.
    ModalDialogs::setHook({});
    return ok;
}

using DialogTestSupport::typeInto;
} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which runs once before them,
// and cleanup. A slot ending in _data supplies the rows for the slot of the same name, which then
// runs once for each row with QFETCH reading the columns.
class OptionsDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    // Runs after each test and each data row, also when a check failed. By then the test function
    // has returned, so its dialog and temporary home are already destroyed.
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    void tabsControlsAndTexts()
    {
        TestFiles::TempAppHome home(false);
        OptionsDialog d;
        DialogTestSupport::verifyFrame(d, QStringLiteral("设置"), QSize(352, 266));
        QStringList tabs;
        for (int i = 0; i < child<QTabWidget>(d, "RzPageControl1")->count(); ++i)
            tabs << child<QTabWidget>(d, "RzPageControl1")->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("常规"), QStringLiteral("纸张"), QStringLiteral("阅读器"),
                                    QStringLiteral("历史记录"), QStringLiteral("目录"), QStringLiteral("朗读")}));
        QCOMPARE(child<QTabWidget>(d, "RzPageControl1")->currentIndex(), 0);
        const QList<std::pair<QCheckBox *, QString>> boxes = {
            {checkBox(d, "RzCheckBox1"), QStringLiteral("使用背景图片")},
            {checkBox(d, "RzCheckBox2"), QStringLiteral("打开文件时自动定位到上次阅读点")},
            {checkBox(d, "RzCheckBox3"), QStringLiteral("滚屏到底部时自动打开文件列表中下一文件")},
            {checkBox(d, "RzCheckBox4"), QStringLiteral("使用平滑字体")},
            {checkBox(d, "RzCheckBox5"), QStringLiteral("退出时清空文件历史记录")},
            {checkBox(d, "RzCheckBox6"), QStringLiteral("退出时清空文件夹历史记录")},
            {checkBox(d, "RzCheckBox7"), QStringLiteral("在页面中显示书签")},
        };
        for (const auto &[box, text] : boxes) {
            QCOMPARE(box->text(), text);
            // fill has not been called, so this is the dialog's bare starting state, not anything
            // taken from stored options.
            QVERIFY(!box->isChecked());
        }
        // Comparing parents pins the tab page a control sits on, which its text and object name
        // alone would not show.
        QCOMPARE(checkBox(d, "RzCheckBox1")->parentWidget(), child<QWidget>(d, "TabSheet2"));
        QCOMPARE(checkBox(d, "RzCheckBox5")->parentWidget(), child<QWidget>(d, "TabSheet4"));
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("颜色"));
        QCOMPARE(child<QLabel>(d, "Label2")->text(), QStringLiteral("背景颜色"));
        QCOMPARE(child<QLabel>(d, "Label3")->text(), QStringLiteral("文件-历史记录数量"));
        QCOMPARE(child<QLabel>(d, "Label4")->text(), QStringLiteral("文件夹-历史记录数量"));
        QCOMPARE(swatch(d, "RzPanel1")->parentWidget(), child<QWidget>(d, "TabSheet2"));
        QCOMPARE(swatch(d, "RzPanel3")->parentWidget(), child<QWidget>(d, "TabSheet3"));
        // The background box is unticked at this point, and the list of pictures follows that box.
        QVERIFY(!pictures(d)->isEnabled());
        QCOMPARE(preview(d)->size(), QSize(215, 65));
        // The loop variable hides the function spin only inside the body. The braced list is
        // evaluated before the variable comes into scope, so there the name still means the
        // function.
        for (ClampingSpinBox *spin : {spin(d, "RzSpinEdit1"), spin(d, "RzSpinEdit2")}) {
            QCOMPARE(spin->minimum(), 5);
            QCOMPARE(spin->maximum(), 30);
        }
        QCOMPARE(button(d, "RzButton1")->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(button(d, "RzButton2")->text(), QStringLiteral("取消(&C)"));
        for (QPushButton *b : {button(d, "RzButton1"), button(d, "RzButton2")}) {
            // QDialog presses a default or auto-default button when Enter is typed, and a
            // QPushButton inside a dialog is auto-default unless told otherwise. Both must be off
            // for enterDoesNotConfirm to hold.
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
    }

    void fillsEveryControlAndGivesItBack_data()
    {
        QTest::addColumn<OptionsDialogValues>("values");
        QTest::newRow("sample") << sample();
        QTest::newRow("every switch turned") << inverted(sample());
    }
    void fillsEveryControlAndGivesItBack()
    {
        QFETCH(OptionsDialogValues, values);
        TestFiles::TempAppHome home(false);
        // fill can select the stored name only if a file of that name is there. Without this line
        // BgFile would come back empty and the comparisons below would fail.
        writePicture(home, QStringLiteral("pattern.bmp"));
        OptionsDialog d;
        d.fill(values);
        // Each control is checked by itself before the values are read back as a whole. A mix-up
        // made in the same way by fill and by values() would cancel out in the round trip and pass
        // unseen.
        QCOMPARE(spin(d, "RzSpinEdit1")->value(), values.options.HisFileCount);
        QCOMPARE(spin(d, "RzSpinEdit2")->value(), values.options.HisFolderCount);
        QCOMPARE(checkBox(d, "RzCheckBox5")->isChecked(), values.options.ClearFileHis);
        QCOMPARE(checkBox(d, "RzCheckBox6")->isChecked(), values.options.ClearFolderHis);
        QCOMPARE(checkBox(d, "RzCheckBox2")->isChecked(), values.options.AutoLocation);
        QCOMPARE(checkBox(d, "RzCheckBox3")->isChecked(), values.options.AutoOpenNext);
        QCOMPARE(checkBox(d, "RzCheckBox4")->isChecked(), values.options.SmoothFont);
        QCOMPARE(checkBox(d, "RzCheckBox7")->isChecked(), values.options.ShowMarkInPage);
        QCOMPARE(checkBox(d, "RzCheckBox1")->isChecked(), values.options.UseBg);
        QCOMPARE(swatch(d, "RzPanel1")->color(), colorFromInt(values.options.PageColor));
        QCOMPARE(swatch(d, "RzPanel3")->color(), colorFromInt(values.options.ViewColor));
        QCOMPARE(pictures(d)->currentText(), values.options.BgFile);
        QCOMPARE(d.values(), values);

        // OK without a change gives exactly the values it was opened with.
        OptionsDialogValues kept = values;
        // run writes into its argument, so it gets the copy and values stays as the yardstick.
        QVERIFY(runOptions(kept, [](OptionsDialog &dlg) { button(dlg, "RzButton1")->click(); }));
        QCOMPARE(kept, values);
    }

    void historyLimitsAreClamped_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed"); // empty: leave the field alone
        QTest::addColumn<int>("expected");
        // The stored rows leave the fields alone and press OK, so an out-of-range number is not
        // merely shown clamped but also handed back clamped: 100 goes in and 30 comes out.
        QTest::newRow("stored 100 shows 30") << 100 << QString() << 30;
        QTest::newRow("stored 0 shows 5") << 0 << QString() << 5;
        QTest::newRow("typed 99") << 10 << QStringLiteral("99") << 30;
        QTest::newRow("typed 2") << 10 << QStringLiteral("2") << 5;
        QTest::newRow("typed 17") << 10 << QStringLiteral("17") << 17;
    }
    void historyLimitsAreClamped()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        TestFiles::TempAppHome home(false);
        OptionsDialogValues values = sample();
        values.options.HisFileCount = stored;
        values.options.HisFolderCount = stored;
        const bool ok = runOptions(values, [&](OptionsDialog &d) {
            // A failed check inside this lambda returns from the lambda only. The dialog is then
            // still open, counts as cancelled, and the QVERIFY(ok) after the run fails too. For
            // the typed rows qBound leaves the stored 10 as it is.
            QCOMPARE(spin(d, "RzSpinEdit1")->value(), qBound(5, stored, 30));
            if (!typed.isEmpty()) {
                // One field left by focus, the other confirmed while it still has the focus.
                typeInto(spin(d, "RzSpinEdit1"), typed);
                // The event is sent straight to the spin box, so the result does not depend on
                // which window the desktop has made active. sendEvent delivers before it returns,
                // so the event may live on the stack.
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(spin(d, "RzSpinEdit1"), &out);
                QCOMPARE(spin(d, "RzSpinEdit1")->value(), expected);
                // The text is checked apart from the value: after typing 99 the field itself must
                // read 30, not keep the 99 beside a clamped value.
                QCOMPARE(spin(d, "RzSpinEdit1")->findChild<QLineEdit *>()->text(), QString::number(expected));
                typeInto(spin(d, "RzSpinEdit2"), typed);
            }
            // click() does not move the focus to the button, so the second field gets no focus-out
            // on the way. Its typed text has to be taken and clamped by the confirmation itself.
            button(d, "RzButton1")->click();
        });
        QVERIFY(ok);
        QCOMPARE(values.options.HisFileCount, expected);
        QCOMPARE(values.options.HisFolderCount, expected);
    }

    void backgroundPictureOnOpening_data()
    {
        QTest::addColumn<bool>("useBg");
        QTest::newRow("UseBg on") << true;
        QTest::newRow("UseBg off") << false;
    }
    void backgroundPictureOnOpening()
    {
        QFETCH(bool, useBg);
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        // This name sorts before pattern.bmp, so a dialog that simply took the first entry would
        // fail the text check. Both files hold the same picture, so the preview alone could not
        // tell them apart.
        writePicture(home, QStringLiteral("another.bmp"));
        OptionsDialogValues values = sample();
        values.options.UseBg = useBg;
        OptionsDialog d;
        d.fill(values);
        QCOMPARE(checkBox(d, "RzCheckBox1")->isChecked(), useBg);
        QCOMPARE(pictures(d)->isEnabled(), useBg);
        QCOMPARE(pictures(d)->currentText(), QStringLiteral("pattern.bmp"));
        // The tiled picture is expected in both rows: opening with UseBg off disables the list but
        // still shows the preview. Only unticking the box later clears it, as
        // theBoxClearsAndRestoresThePreview checks.
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
        QCOMPARE(d.previewImage().convertToFormat(QImage::Format_RGB32), tiled(patternPicture()));
    }

    void theBoxClearsAndRestoresThePreview()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        OptionsDialog d;
        d.fill(sample());
        QVERIFY(!preview(d)->pixmap().isNull());
        QTest::mouseClick(checkBox(d, "RzCheckBox1"), Qt::LeftButton);
        QVERIFY(!checkBox(d, "RzCheckBox1")->isChecked());
        QVERIFY(!pictures(d)->isEnabled());
        QVERIFY(preview(d)->pixmap().isNull());
        QTest::mouseClick(checkBox(d, "RzCheckBox1"), Qt::LeftButton);
        QVERIFY(pictures(d)->isEnabled());
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
        // A change made by code acts the same way.
        checkBox(d, "RzCheckBox1")->setChecked(false);
        // setChecked emits toggled but not clicked, so this holds only if the dialog reacts to the
        // change of state rather than to the mouse click.
        QVERIFY(!pictures(d)->isEnabled());
        QVERIFY(preview(d)->pixmap().isNull());
    }

    void choosingAnotherPictureShowsIt()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("a.bmp"));
        // Size and colours both differ from patternPicture(), so a preview left over from a.bmp
        // cannot match. The single red pixel gives the otherwise plain tile a visible position.
        QImage other(3, 2, QImage::Format_RGB32);
        other.fill(qRgb(9, 99, 199));
        other.setPixel(1, 1, qRgb(255, 0, 0));
        QVERIFY(other.save(home.file(QStringLiteral("PagePic/b.bmp")), "BMP"));
        OptionsDialogValues values = sample();
        values.options.BgFile = QStringLiteral("a.bmp");
        OptionsDialog d;
        d.fill(values);
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
        // The list is sorted by name, so one step down from a.bmp lands on b.bmp.
        QTest::keyClick(pictures(d), Qt::Key_Down);
        QCOMPARE(pictures(d)->currentText(), QStringLiteral("b.bmp"));
        QCOMPARE(shownPreview(d), tiled(other));
        QCOMPARE(d.values().options.BgFile, QStringLiteral("b.bmp"));
    }

    void listsPicturesByName()
    {
        TestFiles::TempAppHome home(false);
        for (const char *name : {"b.BMP", "a.bmp", "Pic10.bmp", "Pic2.bmp", ".hidden.bmp", "note.txt", "x.bmp.txt"})
            writeBytes(home.file(QStringLiteral("PagePic/") + QLatin1String(name)), QByteArray("x"));
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("PagePic/folder.bmp"))));
        OptionsDialog d;
        d.listPagePictures(home.file(QStringLiteral("PagePic")));
        QStringList listed;
        for (int i = 0; i < pictures(d)->count(); ++i)
            listed << pictures(d)->itemText(i);
        // The order ignores case and reads digits as numbers: Pic2 comes before Pic10, and both
        // come after b.BMP, where a plain character order would put the capital P first. The
        // extension matches in either case, while the hidden file, the two .txt files and the
        // folder called folder.bmp stay out.
        QCOMPARE(listed, (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.BMP"), QStringLiteral("Pic2.bmp"),
                                      QStringLiteral("Pic10.bmp")}));
        // QComboBox by itself makes the first item added to an empty list current, so having no
        // selection is something the dialog must see to.
        QCOMPARE(pictures(d)->currentIndex(), -1);
    }

    void storedNameOfAnotherCaseSelectsTheFile()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("Pattern.bmp"));
        OptionsDialogValues values = sample();
        values.options.BgFile = QStringLiteral("PATTERN.BMP");
        OptionsDialog d;
        d.fill(values);
        // The list keeps the spelling found on disk, so the stored PATTERN.BMP is matched without
        // regard to case and replaced by the file's own name.
        QCOMPARE(pictures(d)->currentText(), QStringLiteral("Pattern.bmp"));
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
    }

    void noPictures()
    {
        TestFiles::TempAppHome home(false);
        OptionsDialogValues values = sample();
        // The switch starts off so that the click in the lambda turns it on, with nothing in the
        // list to select.
        values.options.UseBg = false;
        const bool ok = runOptions(values, [](OptionsDialog &d) {
            QCOMPARE(pictures(d)->count(), 0);
            QTest::mouseClick(checkBox(d, "RzCheckBox1"), Qt::LeftButton);
            QVERIFY(pictures(d)->isEnabled());
            QVERIFY(preview(d)->pixmap().isNull());
            button(d, "RzButton1")->click();
        });
        QVERIFY(ok);
        // The reader turns UseBg off when it cannot load the empty name.
        QVERIFY(values.options.UseBg);
        // sample() named pattern.bmp, but a stored name without a matching file is not carried
        // through: OK gives back what the list has selected, which is nothing.
        QCOMPARE(values.options.BgFile, QString());
    }

    void missingStoredPictureSelectsNothing()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("other.bmp"));
        OptionsDialog d;
        d.fill(sample());
        // The one file present is not taken as a substitute for the missing pattern.bmp.
        QCOMPARE(pictures(d)->currentIndex(), -1);
        QVERIFY(preview(d)->pixmap().isNull());
        QCOMPARE(d.values().options.BgFile, QString());
    }

    void pictureRemovedAfterOpeningClearsThePreview()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        OptionsDialog d;
        d.fill(sample());
        QVERIFY(!preview(d)->pixmap().isNull());
        QVERIFY(QFile::remove(home.file(QStringLiteral("PagePic/pattern.bmp"))));
        // Stands for the user choosing the same entry again. The index does not change, so only
        // activated can tell the dialog to read the file anew and find it gone.
        emit pictures(d)->activated(pictures(d)->currentIndex());
        QVERIFY(preview(d)->pixmap().isNull());
        // The list is not read again, so the name stays selected and is still returned although
        // its file no longer exists.
        QCOMPARE(d.values().options.BgFile, QStringLiteral("pattern.bmp"));
    }

    void corruptPictureStillOpens_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("this is not a picture at all");
        // The explicit length is needed because a QByteArray built from a bare literal stops at
        // the first zero byte, which would leave 3 bytes here instead of 8.
        QTest::newRow("truncated header") << QByteArray("BM\x36\x00\x00\x00\x00\x00", 8);
        QTest::newRow("empty") << QByteArray();
    }
    void corruptPictureStillOpens()
    {
        QFETCH(QByteArray, bytes);
        TestFiles::TempAppHome home(false);
        writeBytes(home.file(QStringLiteral("PagePic/pattern.bmp")), bytes);
        writePicture(home, QStringLiteral("good.bmp"));
        OptionsDialogValues values = sample();
        // Set by the lambda, this tells a dialog that never came up from one that opened but was
        // not confirmed.
        bool opened = false;
        const bool ok = runOptions(values, [&opened](OptionsDialog &d) {
            opened = true;
            QCOMPARE(pictures(d)->currentText(), QStringLiteral("pattern.bmp"));
            QVERIFY(preview(d)->pixmap().isNull());
            QVERIFY(d.previewImage().isNull());
            // A good picture still previews afterwards.
            QTest::keyClick(pictures(d), Qt::Key_Up);
            // good.bmp sorts before pattern.bmp, so one step up reaches it.
            QCOMPARE(pictures(d)->currentText(), QStringLiteral("good.bmp"));
            QCOMPARE(shownPreview(d), tiled(patternPicture()));
            button(d, "RzButton1")->click();
        });
        QVERIFY(opened);
        QVERIFY(ok);
        QCOMPARE(values.options.BgFile, QStringLiteral("good.bmp"));
    }

    void coloursConfirmedOrDiscarded_data()
    {
        QTest::addColumn<int>("how"); // 0 OK, 1 Cancel, 2 Esc, 3 close box
        QTest::addColumn<bool>("answerColour");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << 0 << true << true;
        QTest::newRow("colour dialog cancelled, then OK") << 0 << false << true;
        QTest::newRow("Cancel") << 1 << true << false;
        QTest::newRow("Esc") << 2 << true << false;
        QTest::newRow("close box") << 3 << true << false;
    }
    void coloursConfirmedOrDiscarded()
    {
        QFETCH(int, how);
        QFETCH(bool, answerColour);
        QFETCH(bool, ok);
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        // Differs from both colours in sample(), so a swatch that did not take the answer cannot
        // pass by chance.
        const QColor picked(12, 34, 56);
        const OptionsDialogValues before = sample();
        OptionsDialogValues values = before;
        const bool result = runOptions(
            values,
            [&](OptionsDialog &d) {
                // The click opens a colour dialog, which the hook set by runOptions answers. It is
                // finished when mouseClick returns, so the swatches can be compared right away.
                QTest::mouseClick(swatch(d, "RzPanel1"), Qt::LeftButton);
                QTest::mouseClick(swatch(d, "RzPanel3"), Qt::LeftButton);
                QCOMPARE(swatch(d, "RzPanel1")->color(),
                         answerColour ? picked : colorFromInt(before.options.PageColor));
                QCOMPARE(swatch(d, "RzPanel3")->color(),
                         answerColour ? picked : colorFromInt(before.options.ViewColor));
                // Changes one value that has nothing to do with colours. The row with the
                // cancelled colour dialog thus still has something for OK to keep, and the
                // cancelling rows have something more to discard.
                QTest::mouseClick(checkBox(d, "RzCheckBox4"), Qt::LeftButton);
                switch (how) {
                case 0:
                    QTest::mouseClick(button(d, "RzButton1"), Qt::LeftButton);
                    break;
                case 1:
                    QTest::mouseClick(button(d, "RzButton2"), Qt::LeftButton);
                    break;
                case 2:
                    QTest::keyClick(&d, Qt::Key_Escape);
                    break;
                default:
                    d.close();
                }
            },
            answerColour ? picked : QColor());
        QCOMPARE(result, ok);
        OptionsDialogValues expected = before;
        // For Cancel, Esc and the close box, expected stays equal to before, even though the
        // swatches had already shown the picked colour: run may write to values only on OK.
        if (ok) {
            expected.options.SmoothFont = !before.options.SmoothFont;
            if (answerColour)
                expected.options.PageColor = expected.options.ViewColor = int(colorToInt(picked));
        }
        QCOMPARE(values, expected);
    }

    void enterDoesNotConfirm()
    {
        TestFiles::TempAppHome home(false);
        OptionsDialogValues values = sample();
        const bool ok = runOptions(values, [](OptionsDialog &d) {
            // Moves the count away from the stored 12, so a confirmation by mistake would also
            // show in the final comparison of values.
            spin(d, "RzSpinEdit1")->setValue(20);
            // The casts give the braced list a single element type, without which the loop could
            // not deduce one. Keys are tried on a spin box, a check box and the dialog itself, as
            // each may handle Enter in its own way.
            for (QWidget *w : {static_cast<QWidget *>(spin(d, "RzSpinEdit1")),
                               static_cast<QWidget *>(checkBox(d, "RzCheckBox2")), static_cast<QWidget *>(&d)}) {
                QTest::keyClick(w, Qt::Key_Return);
                QTest::keyClick(w, Qt::Key_Enter);
                QVERIFY(d.isVisible());
                // 0 is QDialog::Rejected, also the result before anything has closed the dialog,
                // so it is read together with isVisible() to show that Enter did nothing.
                QCOMPARE(d.result(), 0);
            }
            // Ends the dialog without OK, and also shows that keys sent to the dialog do arrive,
            // so the quiet Enter presses above mean something.
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
        });
        QVERIFY(!ok);
        QCOMPARE(values, sample());
    }
};

// QTEST_MAIN supplies main and the application object. The .moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file needs its generated code compiled into the same
// file.
QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
