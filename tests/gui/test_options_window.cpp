/*
 * Runs the options command in a started reader window and checks what the dialog's confirm and
 * cancel paths leave behind: the live settings, Options.ini, the history lists and menus, and the
 * pixels of the shown pages. The local Reader sets up a temporary home through Prepare callbacks,
 * so a test states its starting options and extra files before it asks for the window. runOptions
 * then installs a modal hook, triggers the menu command, lets the test's lambda work the dialog,
 * and presses a button according to what the lambda returns. Effects are read afterwards both from
 * the window and, through stored() or the raw bytes, from disk.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "reader/PageView.h"
#include "settings/ClampingSpinBox.h"
#include "settings/ColorSwatch.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "window/OptionsDialog.h"
#include "window/TFrmPagelark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <functional>
#include <memory>

using namespace ReaderAccess;

namespace {
// A picture with a different colour in every pixel, so tiling shows.
QImage pattern(int shift)
{
    // Just the red sum can pass 255 and need the modulo: green reaches 4 * 50 = 200 and blue 100 +
    // 60 + 4 = 164. Changing shift therefore changes red alone.
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 30 + shift) % 256, y * 50, 100 + x * 10 + y));
    return picture;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file without the keys beyond the classic 21 (the reopen and header switches, the [WINDOW],
// [SAVEPIC] and [SPEECH] sections).
QByteArray classicBytes(const QString &path)
{
    QByteArray out;
    // Stays set from one section header to the next, so every key under an added section is
    // dropped with it.
    bool addedSection = false;
    for (const QByteArray &line : fileBytes(path).split('\n')) {
        // Splitting at the final line end leaves an empty last piece, which would otherwise add a
        // blank line to the result.
        if (line.isEmpty())
            continue;
        // Decided before the filter below, so the header of an added section is left out along
        // with its keys.
        if (line.startsWith('['))
            addedSection = line.startsWith("[WINDOW]") || line.startsWith("[SAVEPIC]") || line.startsWith("[SPEECH]");
        if (!addedSection && !line.startsWith("ReopenLastBook=") && !line.startsWith("HeaderChapterTitle=") &&
            !line.startsWith("AvoidLineStartPunct=") && !line.startsWith("FitWidth="))
            out += line + '\n';
    }
    return out;
}

using Prepare = std::function<void(TestFiles::TempAppHome &)>;

// Entries /books/<stem>0, /books/<stem>1, ... written to a history file.
Prepare history(const QString &name, int count)
{
    // Captures by value, because the lambda runs later, when the Reader is built. The stem is the
    // lower-cased name up to its first dot: Files.his with a count of 40 gives /books/files0 to
    // /books/files39, one to a line.
    return [name, count](TestFiles::TempAppHome &home) {
        QFile f(home.file(name));
        if (f.open(QIODevice::WriteOnly))
            for (int i = 0; i < count; ++i)
                f.write(QStringLiteral("/books/%1%2\r\n").arg(name.section(u'.', 0, 0).toLower()).arg(i).toLatin1());
    };
}

// Lays one file into PagePic. Without bytes it is a real BMP of pattern(0); with bytes they are
// written as they are, which allows a file that is no picture.
Prepare picture(const QString &name, const QByteArray &bytes = {})
{
    return [name, bytes](TestFiles::TempAppHome &home) {
        const QString path = home.file(QStringLiteral("PagePic/") + name);
        if (bytes.isEmpty()) {
            pattern(0).save(path, "BMP");
            return;
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
}

struct Reader : ReaderFixture::Reader
{
    // Options.ini holds the defaults changed by settings; more lays down other files first.
    explicit Reader(bool withAssets = true, const std::function<void(Options &)> &settings = {}, Prepare more = {})
        : ReaderFixture::Reader(Start::Now, withAssets, [settings, more](TestFiles::TempAppHome &home) {
              // Starts from a default-constructed Options, so a test names just the values it
              // cares about.
              Options o;
              if (settings)
                  settings(o);
              IniFile ini(home.file(QStringLiteral("Options.ini")));
              writeOptions(ini, o);
              if (more)
                  more(home);
          })
    {
    }
    QString iniPath() const
    {
        return home.file(QStringLiteral("Options.ini"));
    }
    QString book()
    {
        return file(QStringLiteral("book.txt"), ReaderFixture::bookOfPages(3, "line of text number"));
    }
    // Parses the file anew on each call, so it shows what reached the disk and not what the window
    // holds in memory.
    Options stored() const
    {
        return readOptions(IniFile(iniPath()));
    }
};

// Runs the window's options command; drive acts on the shown dialog and gives true for OK.
bool runOptions(TFrmPagelark &w, const std::function<bool(OptionsDialog &)> &drive, bool *opened = nullptr)
{
    // The hook takes the place of the modal wait: it gets the dialog, plays the user and returns
    // the result. It captures locals by reference, so it has to be cleared before this function
    // returns.
    ModalDialogs::setHook([&](QDialog &d) {
        auto &dialog = *qobject_cast<OptionsDialog *>(&d);
        if (opened)
            *opened = true;
        dialog.show();
        // A true answer clicks RzButton1, a false one RzButton2. The real buttons are pressed, so
        // the dialog's own handlers decide the result that is returned below.
        const bool ok = drive(dialog);
        (ok ? DialogTestSupport::button(dialog, "RzButton1") : DialogTestSupport::button(dialog, "RzButton2"))->click();
        dialog.hide();
        return dialog.result();
    });
    trigger(w, QStringLiteral("M_Options"));
    // Takes the hook away while the captured references are still valid, so no later dialog can
    // call into this finished frame.
    ModalDialogs::setHook({});
    return true;
}

// The text region of the first page as shown in the view.
QImage textRegion(TFrmPagelark &w)
{
    // Converted to one fixed format so that grabs from different moments can be compared as whole
    // images and pixel by pixel.
    const QImage shot = pageView(w)->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect page = pageView(w)->surfaceRect(0);
    // The rectangle is relative to page 0's corner in the viewport. QImage::copy fills parts
    // outside the grab with zero pixels, so this part of the page has to be in view when it is
    // called.
    return shot.copy(QRect(page.left() + 60, page.top() + 92, 300, 120));
}

// Counts actions whose data is not negative, leaving out separators. An action without data
// converts to 0 and is counted, so an entry that should not count has to carry a negative number.
int menuEntries(QMenu *menu)
{
    int n = 0;
    for (QAction *a : menu->actions())
        if (a->data().toInt() >= 0 && !a->isSeparator())
            ++n;
    return n;
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, and cleanup runs after every test and every row.
class OptionsWindowTest : public QObject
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

    void confirmingWithoutChangesRewritesTheSameFileAndRebuildsTheBackground()
    {
        Reader r(
            true,
            [](Options &o) {
                // 12 is below the 30 at which the next test sees the file limit capped, so the
                // dialog hands it back unchanged and the files can match.
                o.HisFileCount = 12;
                o.HisFolderCount = 7;
                o.ClearFileHis = true;
                o.AutoOpenNext = false;
                o.ShowMarkInPage = false;
                o.ViewColor = 0x336699;
                o.PageColor = 0xDDEEFF;
                o.UseBg = true;
                o.BgFile = QStringLiteral("pattern.bmp");
                o.LineSpacing = 4;
                o.ScrollSpeed = 1500;
            },
            picture(QStringLiteral("pattern.bmp")));
        // Taken before the dialog opens, as the reference for the file that OK has to produce.
        const QByteArray written = classicBytes(r.iniPath());
        TFrmPagelark &w = r.window();
        QVERIFY(pageMsg(w).UseBg);
        QCOMPARE(pageMsg(w).PageBitmap.pixel(3, 3), pattern(0).pixel(3, 3));
        // With the old file gone, the comparison after OK can pass only if the whole file is
        // written again, not just changed keys.
        QVERIFY(QFile::remove(r.iniPath()));
        // The picture changes on disk: OK loads it again.
        QVERIFY(pattern(99).save(r.home.file(QStringLiteral("PagePic/pattern.bmp")), "BMP"));
        runOptions(w, [](OptionsDialog &) { return true; });
        QCOMPARE(classicBytes(r.iniPath()), written);
        QVERIFY(pageMsg(w).UseBg);
        // Red at (3, 3) was 3 * 30 = 90 and is now 90 + 99 = 189, so a bitmap kept from the start
        // would fail here.
        QCOMPARE(pageMsg(w).PageBitmap.pixel(3, 3), pattern(99).pixel(3, 3));
    }

    void storedFileLimitOfHundredShowsThirtyAndCutsTheHistory()
    {
        Reader r(
            true, [](Options &o) { o.HisFileCount = 100; }, history(QStringLiteral("Files.his"), 40));
        TFrmPagelark &w = r.window();
        // At start the stored 100 is taken as it is and all 40 entries are loaded. The cap comes
        // from the dialog's spin box, so merely confirming lowers the limit to 30.
        QCOMPARE(options(w).HisFileCount, 100);
        QCOMPARE(fileHistory(w).size(), 40);
        int shown = 0;
        runOptions(w, [&](OptionsDialog &d) {
            shown = DialogTestSupport::child<ClampingSpinBox>(d, "RzSpinEdit1")->value();
            return true;
        });
        QCOMPARE(shown, 30);
        QCOMPARE(options(w).HisFileCount, 30);
        QCOMPARE(r.stored().HisFileCount, 30);
        QCOMPARE(fileHistory(w).size(), 30);
        // Index 29 still holds files29: the cut removes the tail, files30 to files39, and keeps
        // the order.
        QCOMPARE(fileHistory(w).at(29), QStringLiteral("/books/files29"));
        QCOMPARE(menuEntries(child<QMenu>(w, QStringLiteral("M_HisFile"))), 30);
    }

    void loweringTheFolderLimitCutsAtOnceRaisingDoesNotRestore()
    {
        Reader r(
            true, [](Options &o) { o.HisFolderCount = 10; }, history(QStringLiteral("Folders.his"), 10));
        TFrmPagelark &w = r.window();
        QCOMPARE(menuEntries(child<QMenu>(w, QStringLiteral("M_HisFolder"))), 10);
        runOptions(w, [](OptionsDialog &d) {
            DialogTestSupport::child<ClampingSpinBox>(d, "RzSpinEdit2")->setValue(5);
            return true;
        });
        // The list and its menu are both checked, since the menu has to be rebuilt after the cut.
        // Entries folders0 to folders4 stay.
        QCOMPARE(folderHistory(w).size(), 5);
        QCOMPARE(folderHistory(w).at(4), QStringLiteral("/books/folders4"));
        QCOMPARE(menuEntries(child<QMenu>(w, QStringLiteral("M_HisFolder"))), 5);
        QCOMPARE(child<QMenu>(w, QStringLiteral("M_HisFolder"))
                     ->actions()
                     .last()
                     ->text()
                     .contains(QStringLiteral("folders4")),
                 true);
        // The limit goes back to 10, but the five removed entries were dropped and not merely
        // hidden, so the list stays at five.
        runOptions(w, [](OptionsDialog &d) {
            DialogTestSupport::child<ClampingSpinBox>(d, "RzSpinEdit2")->setValue(10);
            return true;
        });
        QCOMPARE(options(w).HisFolderCount, 10);
        QCOMPARE(folderHistory(w).size(), 5);
        QCOMPARE(menuEntries(child<QMenu>(w, QStringLiteral("M_HisFolder"))), 5);
    }

    void backgroundPictureOpensSelectedAndPreviewed_data()
    {
        QTest::addColumn<bool>("useBg");
        QTest::newRow("in use: ticked and enabled") << true;
        QTest::newRow("not in use: disabled") << false;
    }

    void backgroundPictureOpensSelectedAndPreviewed()
    {
        QFETCH(bool, useBg);
        Reader r(
            true,
            [useBg](Options &o) {
                o.UseBg = useBg;
                o.BgFile = QStringLiteral("pattern.bmp");
            },
            picture(QStringLiteral("pattern.bmp")));
        TFrmPagelark &w = r.window();
        // Both flags start as the opposite of what is expected, so the test fails if the lambda
        // never runs.
        bool ticked = !useBg;
        bool enabled = !useBg;
        QString selected;
        QImage preview;
        runOptions(w, [&](OptionsDialog &d) {
            ticked = DialogTestSupport::checkBox(d, "RzCheckBox1")->isChecked();
            enabled = DialogTestSupport::comboBox(d, "RzComboBox1")->isEnabled();
            selected = DialogTestSupport::comboBox(d, "RzComboBox1")->currentText();
            preview = d.previewImage();
            return false;
        });
        QCOMPARE(ticked, useBg);
        QCOMPARE(enabled, useBg);
        // The stored name is selected even when the background is off and the combo box is
        // disabled.
        QCOMPARE(selected, QStringLiteral("pattern.bmp"));
        QCOMPARE(preview.size(), QSize(215, 65));
        // The 7 x 5 picture is tiled at its own size: 8 - 7 = 1 and 6 - 5 = 1, so this pixel
        // repeats (1, 1) of the first tile. A stretched preview would show another colour.
        QCOMPARE(preview.pixel(8, 6), pattern(0).pixel(1, 1));
    }

    void smoothingOffChangesTheGlyphsAtTheNextRepaintPagesKeepTheirSize()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        QVERIFY(openBook(w, r.book(), false));
        QVERIFY(options(w).SmoothFont);
        const QImage smooth = textRegion(w);
        // Page size and text width are kept to show that switching smoothing leaves the layout
        // alone and changes only how glyphs are drawn.
        const QSize pageSize = pageView(w)->pageSize();
        const int textWidth = textFont(w).TextWidth;
        runOptions(w, [](OptionsDialog &d) {
            DialogTestSupport::checkBox(d, "RzCheckBox4")->setChecked(false);
            return true;
        });
        QVERIFY(!options(w).SmoothFont);
        QVERIFY(!r.stored().SmoothFont);
        const QImage hard = textRegion(w);
        QCOMPARE(hard.size(), smooth.size());
        QVERIFY(hard != smooth);
        // Hard-edged glyphs use only the text and paper colours; smoothed ones blend between them.
        QSet<QRgb> colours;
        for (int y = 0; y < hard.height(); ++y)
            for (int x = 0; x < hard.width(); ++x)
                colours.insert(hard.pixel(x, y));
        QCOMPARE(colours.size(), 2);
        QCOMPARE(pageView(w)->pageSize(), pageSize);
        // The page model is checked as well as the view, because each reports a page size of its
        // own.
        QCOMPARE(pages(w).width(0), pageSize.width());
        QCOMPARE(pages(w).height(0), pageSize.height());
        QCOMPARE(textFont(w).TextWidth, textWidth);
    }

    void newPageColourThenCancelLeavesThePages()
    {
        Reader r;
        TFrmPagelark &w = r.window();
        QVERIFY(openBook(w, r.book(), false));
        const int colour = pageMsg(w).PageColor;
        const QImage before = textRegion(w);
        // Removed so that any write of the options during the cancelled run would show up as a new
        // file.
        QVERIFY(QFile::remove(r.iniPath()));
        runOptions(w, [](OptionsDialog &d) {
            DialogTestSupport::child<ColorSwatch>(d, "RzPanel1")->setColor(QColor(200, 30, 30));
            DialogTestSupport::child<ColorSwatch>(d, "RzPanel3")->setColor(QColor(10, 200, 30));
            return false;
        });
        QCOMPARE(pageMsg(w).PageColor, colour);
        QCOMPARE(pageView(w)->viewColor(), colorFromInt(10329501));
        QCOMPARE(textRegion(w), before);
        QVERIFY(!QFile::exists(r.iniPath()));

        // The same colour confirmed does change the pages: the test above could fail.
        runOptions(w, [](OptionsDialog &d) {
            DialogTestSupport::child<ColorSwatch>(d, "RzPanel1")->setColor(QColor(200, 30, 30));
            return true;
        });
        QCOMPARE(pageMsg(w).PageColor, int(colorToInt(QColor(200, 30, 30))));
        QVERIFY(textRegion(w) != before);
    }

    void tickingWithoutAUsablePictureLeavesTheBackgroundOff_data()
    {
        QTest::addColumn<int>("situation");
        QTest::newRow("no pictures in PagePic") << 0;
        QTest::newRow("picture removed before OK") << 1;
    }

    void tickingWithoutAUsablePictureLeavesTheBackgroundOff()
    {
        QFETCH(int, situation);
        // Assets are left out so that PagePic offers only what the test puts there: nothing in
        // situation 0, one picture in situation 1.
        Reader r(false, {}, situation == 1 ? picture(QStringLiteral("pattern.bmp")) : Prepare());
        const QString picturePath = r.home.file(QStringLiteral("PagePic/pattern.bmp"));
        TFrmPagelark &w = r.window();
        int listed = -1;
        runOptions(w, [&](OptionsDialog &d) {
            listed = DialogTestSupport::comboBox(d, "RzComboBox1")->count();
            DialogTestSupport::checkBox(d, "RzCheckBox1")->setChecked(true);
            // The picture is chosen while it exists and deleted before the button is pressed, so
            // OK meets a name whose file is gone.
            if (situation == 1) {
                DialogTestSupport::comboBox(d, "RzComboBox1")->setCurrentIndex(0);
                QFile::remove(picturePath);
            }
            return true;
        });
        // The situation number doubles as the expected count of listed pictures, 0 or 1.
        QCOMPARE(listed, situation);
        QVERIFY(!pageMsg(w).UseBg);
        QVERIFY(!r.stored().UseBg);
        // The fallback "x" makes a missing key fail too: the option has to be written out as 0,
        // not left out.
        QCOMPARE(IniFile(r.iniPath()).readValue("PAGE", "UseBg").value_or("x"), QByteArray("0"));
    }

    void corruptPictureStillOpensTheDialogWithAnEmptyPreview()
    {
        // The array is given its length, 26, because it holds zero bytes; built from the literal
        // alone it would end at the first of them.
        Reader r(
            false,
            [](Options &o) {
                o.UseBg = true;
                o.BgFile = QStringLiteral("bad.bmp");
            },
            picture(QStringLiteral("bad.bmp"), QByteArray("BM\x10\0\0\0not a bitmap at all", 26)));
        TFrmPagelark &w = r.window();
        QVERIFY(!pageMsg(w).UseBg); // the picture cannot be loaded at start either
        bool opened = false;
        QString selected;
        bool previewEmpty = false;
        runOptions(
            w,
            [&](OptionsDialog &d) {
                // The combo box goes by file name, so a picture that cannot be decoded is still
                // listed and selected; only the preview stays empty.
                selected = DialogTestSupport::comboBox(d, "RzComboBox1")->currentText();
                previewEmpty =
                    d.previewImage().isNull() && DialogTestSupport::child<QLabel>(d, "Image1")->pixmap().isNull();
                return false;
            },
            &opened);
        // Shows that the hook was reached; without it a dialog that never came up would be harder
        // to tell from a wrong selection.
        QVERIFY(opened);
        QCOMPARE(selected, QStringLiteral("bad.bmp"));
        QVERIFY(previewEmpty);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(OptionsWindowTest)
#include "test_options_window.moc"
