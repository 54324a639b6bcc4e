/*
 * Drives a reader window's font size and line spacing sliders and the two dialogs behind its font
 * and line space buttons, then checks the font, labels, page sizes and number of re-layouts that
 * result. A dialog is answered by a hook, which has to be installed before the click or menu
 * action that opens it. Each test builds its own Reader, and a test with a book opens it before
 * recording any page size. Expected page heights are computed from the measured font, so they
 * follow the fonts of the machine.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "settings/ClampingSpinBox.h"
#include "settings/FontDialog.h"
#include "settings/LineSpaceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <functional>
#include <optional>

using namespace ReaderAccess;

using ReaderFixture::bookOfPages;
using ReaderFixture::Reader;

namespace {

// Answers the font dialog with drive; what the dialog showed when it opened lands in shown.
void hookFontDialog(std::function<void(FontDialog &)> drive, std::optional<FontChoice> *shown = nullptr)
{
    // The hook keeps a copy of the pointer, so the object behind shown has to outlive the click
    // that opens the dialog. Only a FontDialog may open while this hook is set, since the cast is
    // used straight away.
    ModalDialogs::setHook([drive, shown](QDialog &dialog) {
        auto &d = *qobject_cast<FontDialog *>(&dialog);
        // Recorded before drive touches any control, so it holds the opening state.
        if (shown)
            *shown = d.choice();
        drive(d);
        // drive ends with a click on OK or Cancel, and that click sets the result handed back
        // here.
        return d.result();
    });
}

// Replaces the text of the editable size box with key events, so a size missing from the offered
// list, such as 28, can be entered too. Without the select and delete, the digits would join the
// number already there.
void typeSize(FontDialog &d, const QString &size)
{
    DialogTestSupport::comboBox(d, "ComboBoxSize")->lineEdit()->selectAll();
    QTest::keyClick(DialogTestSupport::comboBox(d, "ComboBoxSize")->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(DialogTestSupport::comboBox(d, "ComboBoxSize")->lineEdit(), size);
}

// An empty typed leaves the spin box at the value it opened with, which is how a test confirms
// without a change. ok picks RzButton1 to confirm, otherwise RzButton2 cancels.
void hookLineSpace(const QString &typed, bool ok)
{
    ModalDialogs::setHook([typed, ok](QDialog &dialog) {
        return DialogTestSupport::driveShown<LineSpaceDialog>(dialog, [&](LineSpaceDialog &d) {
            if (!typed.isEmpty())
                DialogTestSupport::typeInto(DialogTestSupport::child<ClampingSpinBox>(d, "RzSpinEdit1"), typed);
            (ok ? DialogTestSupport::button(d, "RzButton1") : DialogTestSupport::button(d, "RzButton2"))->click();
        });
    });
}

// Measures the expected text width and height at run time, since fixed pixel numbers would hold
// only for one set of installed fonts.
QSize measured(const QString &face, int points)
{
    return FontMeasure::measure(face, points, FontMeasure::measureString());
}
} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row with a new Reader.
class FontControlsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    // Called after each test slot, and after each row of a slot with a table, even when a check
    // failed.
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    void sizeSliderEndsGive24And8Points_data()
    {
        QTest::addColumn<bool>("withBook");
        QTest::newRow("book open") << true;
        QTest::newRow("no book") << false;
    }
    void sizeSliderEndsGive24And8Points()
    {
        QFETCH(bool, withBook);
        Reader r;
        if (withBook)
            QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(5)), false));
        // Taken before the slider moves, so the row without a book can show that the view's page
        // size stays put.
        const QSize viewPage = r.view()->pageSize();
        // A reference, so the checks below read the live font after each move.
        const TextFont &font = textFont(r.window());
        // Both ends differ from the position for the default 11 points (11 - 8 = 3), so each
        // setValue is a real change. End 16 gives 16 + 8 = 24 points, end 0 gives 8.
        for (int end : {16, 0}) {
            child<QSlider>(r.window(), QStringLiteral("TrackBarFontSize"))->setValue(end);
            const int points = end + 8;
            QCOMPARE(font.Size, points);
            QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label1"))->text(), QString::number(points));
            QCOMPARE(QSize(font.TextWidth, font.TextHeight), measured(font.Name, points));
            if (withBook) {
                QCOMPARE(pages(r.window()).width(4), font.TextWidth + 125);
                // Forty lines have 39 gaps between them, at the default spacing of 6. With a text
                // height of 20 that makes 800 + 234 + 189 = 1223.
                QCOMPARE(pages(r.window()).height(4), 40 * font.TextHeight + 39 * 6 + 189);
                QCOMPARE(r.view()->pageSize(), QSize(font.TextWidth + 125, pages(r.window()).height(4)));
            } else {
                QCOMPARE(pages(r.window()).pageCount(), 0);
                QCOMPARE(r.view()->pageSize(), viewPage);
            }
        }
        // One re-layout for each of the two moves, with or without a book; opening the book adds
        // none to the count.
        QCOMPARE(r.relayouts, 2);
        // The slider clamps what it is given.
        child<QSlider>(r.window(), QStringLiteral("TrackBarFontSize"))->setValue(40);
        QCOMPARE(font.Size, 24);
    }

    // With no book the spacing still reaches the page settings and its label, and still counts as
    // one re-layout, but the page list stays empty.
    void spacingSliderWithNoBookUpdatesValueAndLabel()
    {
        Reader r;
        child<QSlider>(r.window(), QStringLiteral("TrackBarHJJ"))->setValue(13);
        QCOMPARE(pageMsg(r.window()).LineSpacing, 13);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label2"))->text(), QStringLiteral("13"));
        QCOMPARE(r.relayouts, 1);
        QCOMPARE(pages(r.window()).pageCount(), 0);
        QCOMPARE(r.view()->pageCount(), 0);
    }

    // A quiet move changes what the slider and its label show and nothing else: position 10 reads
    // 10 + 8 = 18, while the font keeps its default 11 points and the spacing its 6.
    void guardedSlidersOnlyUpdateTheirLabels()
    {
        Reader r;
        setSliderQuietly(r.window(), QStringLiteral("TrackBarFontSize"), 10);
        setSliderQuietly(r.window(), QStringLiteral("TrackBarHJJ"), 15);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label1"))->text(), QStringLiteral("18"));
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label2"))->text(), QStringLiteral("15"));
        QCOMPARE(textFont(r.window()).Size, 11);
        QCOMPARE(pageMsg(r.window()).LineSpacing, 6);
        QCOMPARE(r.relayouts, 0);
    }

    // The slider column is the clamped size less 8: typing 28 is held at 24 and puts the slider at
    // 16, typing 6 is raised to 8 and puts it at 0.
    void fontDialogSizesAreClamped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("slider");
        QTest::newRow("28") << QStringLiteral("28") << 24 << 16;
        QTest::newRow("6") << QStringLiteral("6") << 8 << 0;
        QTest::newRow("15") << QStringLiteral("15") << 15 << 7;
    }
    void fontDialogSizesAreClamped()
    {
        QFETCH(QString, typed);
        QFETCH(int, size);
        QFETCH(int, slider);
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(5)), false));
        // typed is captured by reference, which works because the hook runs inside the click
        // below, before this function returns.
        hookFontDialog([&](FontDialog &d) {
            typeSize(d, typed);
            DialogTestSupport::button(d, "BtnOK")->click();
        });
        child<QToolButton>(r.window(), QStringLiteral("BtnFont"))->click();
        const TextFont &font = textFont(r.window());
        QCOMPARE(font.Size, size);
        QCOMPARE(font.LineBytes, 80);
        QCOMPARE(child<QSlider>(r.window(), QStringLiteral("TrackBarFontSize"))->value(), slider);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label1"))->text(), QString::number(size));
        QCOMPARE(QSize(font.TextWidth, font.TextHeight), measured(font.Name, size));
        // One re-layout: the slider moved behind its guard.
        QCOMPARE(r.relayouts, 1);
        // The font dialog leaves the spacing alone, so the 39 gaps of 6 remain and only the text
        // height differs.
        QCOMPARE(pages(r.window()).height(0), 40 * font.TextHeight + 39 * 6 + 189);
    }

    // Bold and italic set their flags without changing the stored width and height, yet the font
    // built for drawing still comes out bold.
    void boldOrItalicLeavesTheMetrics()
    {
        Reader r;
        const TextFont &font = textFont(r.window());
        const QSize before(font.TextWidth, font.TextHeight);
        hookFontDialog([](FontDialog &d) {
            DialogTestSupport::checkBox(d, "CheckBoxBold")->setChecked(true);
            DialogTestSupport::checkBox(d, "CheckBoxItalic")->setChecked(true);
            DialogTestSupport::button(d, "BtnOK")->click();
        });
        child<QToolButton>(r.window(), QStringLiteral("BtnFont"))->click();
        QVERIFY(font.Bold);
        QVERIFY(font.Italic);
        QVERIFY(!font.Underline);
        QCOMPARE(QSize(font.TextWidth, font.TextHeight), before);
        QVERIFY(FontMeasure::drawingFont(font, true).bold());
    }

    void fontDialogOpensWithTheCurrentFontAndCancelChangesNothing()
    {
        Reader r;
        TextFont &font = textFont(r.window());
        // Writing the fields directly measures nothing, so TextWidth still belongs to the earlier
        // size. A cancel that measured again or took over the typed size would show against
        // before.
        font.Size = 14;
        font.Color = int(colorToInt(QColor(10, 20, 30)));
        font.Bold = true;
        font.StrikeOut = true;
        const TextFont before = font;
        std::optional<FontChoice> shown;
        hookFontDialog(
            [](FontDialog &d) {
                typeSize(d, QStringLiteral("20"));
                DialogTestSupport::checkBox(d, "CheckBoxItalic")->setChecked(true);
                DialogTestSupport::button(d, "BtnCancel")->click();
            },
            &shown);
        child<QToolButton>(r.window(), QStringLiteral("BtnFont"))->click();
        QVERIFY(shown);
        // The values stand in the order face, size, colour, bold, italic, underline, strike-out.
        // This is the opening state, so the typed 20 and the italic tick are absent.
        QCOMPARE(*shown, (FontChoice{font.Name, 14, QColor(10, 20, 30), true, false, false, true}));
        QCOMPARE(font.Size, before.Size);
        QCOMPARE(font.Italic, before.Italic);
        QCOMPARE(font.TextWidth, before.TextWidth);
        QCOMPARE(r.relayouts, 0);
    }

    void fontDialogTakesColourAndStyle()
    {
        Reader r;
        hookFontDialog([](FontDialog &d) {
            DialogTestSupport::checkBox(d, "CheckBoxUnderline")->setChecked(true);
            DialogTestSupport::button(d, "BtnOK")->click();
        });
        // Zeroed so that the 80 found afterwards must have been written on the way through the
        // dialog, not left from start-up.
        textFont(r.window()).LineBytes = 0;
        child<QToolButton>(r.window(), QStringLiteral("BtnFont"))->click();
        QVERIFY(textFont(r.window()).Underline);
        QCOMPARE(textFont(r.window()).LineBytes, 80);
        QCOMPARE(r.relayouts, 1);
    }

    // Confirming costs one re-layout by itself, and a changed value adds a second as the slider
    // moves with it, so 6 to 9 gives two. Cancel gives none.
    void lineSpacingDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("runs");
        QTest::newRow("unchanged OK runs once") << QString() << true << 6 << 1;
        QTest::newRow("changed OK runs twice") << QStringLiteral("9") << true << 9 << 2;
        QTest::newRow("typed 35 gives 20") << QStringLiteral("35") << true << 20 << 2;
        QTest::newRow("cancel") << QStringLiteral("9") << false << 6 << 0;
    }
    void lineSpacingDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, spacing);
        QFETCH(int, runs);
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(5)), false));
        const int h = pages(r.window()).height(0);
        hookLineSpace(typed, ok);
        child<QToolButton>(r.window(), QStringLiteral("BtnLineSpace"))->click();
        QCOMPARE(pageMsg(r.window()).LineSpacing, spacing);
        QCOMPARE(child<QSlider>(r.window(), QStringLiteral("TrackBarHJJ"))->value(), spacing);
        QCOMPARE(child<QLabel>(r.window(), QStringLiteral("Label2"))->text(), QString::number(spacing));
        QCOMPARE(r.relayouts, runs);
        // Each of the 39 gaps grows by the change: 6 to 9 adds 39 * 3 = 117, and 35 held at 20
        // adds 39 * 14 = 546.
        QCOMPARE(pages(r.window()).height(0), h + 39 * (spacing - 6));
    }

    // A kept spacing outside the slider's range: the slider already shows the clamped number, so
    // only the dialog's confirmation can put it in force.
    void lineSpacingDialogAppliesAKeptSpacingOutsideTheRange_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("spacing");
        QTest::newRow("25 gives 20") << 25 << 20;
        QTest::newRow("-4 gives 0") << -4 << 0;
    }
    void lineSpacingDialogAppliesAKeptSpacingOutsideTheRange()
    {
        QFETCH(int, kept);
        QFETCH(int, spacing);
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), bookOfPages(5)), false));
        changeOptions(r.window(), [kept](Options &o) { o.LineSpacing = kept; });
        // The options hold the number as given, so the clamping seen further down comes with the
        // dialog.
        QCOMPARE(options(r.window()).LineSpacing, kept);
        // Measured with the kept value already in place, so this height includes 39 gaps of it.
        // From 25 to 20 the page loses 39 * 5 = 195; from -4 to 0 it gains 156.
        const int h = pages(r.window()).height(0);
        hookLineSpace(QString(), true);
        trigger(r.window(), QStringLiteral("M_LineSpace"));
        QCOMPARE(options(r.window()).LineSpacing, spacing);
        QCOMPARE(pageMsg(r.window()).LineSpacing, spacing);
        QCOMPARE(pages(r.window()).height(0), h + 39 * (spacing - kept));
        r.close();
        // The line break in the pattern pins the whole number; without it, 20 would also match
        // 200.
        QVERIFY(
            r.stored(QStringLiteral("Options.ini")).contains("LineSpacing=" + QByteArray::number(spacing) + "\r\n"));
    }
};

QTEST_MAIN(FontControlsTest)
#include "test_font_controls.moc"
