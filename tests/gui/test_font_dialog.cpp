/*
 * Exercises the font dialog without a reader window: a FontChoice goes in, the controls are
 * driven, and the same variable is checked for what comes back. Apart from the test of the offered
 * sizes, the tests go through runChooser, whose one hook answers both the font dialog and a colour
 * dialog opened from inside it. OK has to write the chosen values into the variable, while Cancel
 * has to leave it as it was. The size comes back unclamped.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "settings/ColorSwatch.h"
#include "settings/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

// The tables carry whole FontChoice values through addColumn and QFETCH, which need its metatype.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FontChoice)

namespace {
using DialogTestSupport::button;
using DialogTestSupport::checkBox;
using DialogTestSupport::child;
using DialogTestSupport::comboBox;

// Drives the font dialog with drive; a colour dialog opened from it answers with colorAnswer
// (an invalid colour: Cancel).
bool runChooser(FontChoice &font, std::function<void(FontDialog &)> drive, QColor colorAnswer = QColor())
{
    // This hook is entered a second time while drive is still running, when a click on the colour
    // swatch opens the colour dialog.
    ModalDialogs::setHook([drive, colorAnswer](QDialog &dialog) {
        // The colour dialog has to be ruled out first, because the cast below would give null for
        // it.
        if (const auto answered = DialogTestSupport::answerColourDialog(dialog, colorAnswer))
            return *answered;
        auto &d = *qobject_cast<FontDialog *>(&dialog);
        drive(d);
        return d.result();
    });
    // font is both input and output: it fills the dialog, and after OK it holds the chosen values.
    const bool ok = FontDialog::run(nullptr, font);
    // Removed at once, because drive may refer to local variables of the calling test.
    ModalDialogs::setHook({});
    return ok;
}

// Gives the first installed family whose name differs from than, ignoring case, or an empty string
// when there is none. Tests use it to get a face that differs from the starting one on whatever
// machine they run.
QString otherFamily(const QString &than)
{
    for (const QString &f : QFontDatabase::families()) {
        if (f.compare(than, Qt::CaseInsensitive) != 0)
            return f;
    }
    return QString();
}
} // namespace

// Each test starts from its own FontChoice, so no chosen value carries over from one slot or row
// to the next.
class FontDialogTest : public QObject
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

    void opensWithTheCurrentFont_data()
    {
        QTest::addColumn<FontChoice>("font");
        QTest::newRow("song, bold and underlined")
            << FontChoice{QStringLiteral("宋体"), 13, QColor(0x12, 0x34, 0x56), true, false, true, false};
        QTest::newRow("installed face, italic and struck out")
            << FontChoice{otherFamily(QStringLiteral("宋体")), 22, QColor(200, 10, 40), false, true, false, true};
        // The list ends at 24, but the size box is editable and can show 30 as plain text.
        QTest::newRow("size outside the offered list")
            << FontChoice{QStringLiteral("宋体"), 30, QColor(0, 0, 0), false, false, false, false};
    }
    void opensWithTheCurrentFont()
    {
        QFETCH(FontChoice, font);
        FontChoice seen;
        FontChoice kept = font;
        // The values are read from the controls themselves rather than through choice(), so a
        // control that was filled wrongly is noticed even if the dialog would return the right
        // value.
        const bool ok = runChooser(kept, [&seen](FontDialog &d) {
            seen.name = comboBox(d, "ComboBoxFace")->currentText();
            seen.size = comboBox(d, "ComboBoxSize")->currentText().toInt();
            seen.color = child<ColorSwatch>(d, "PanelColor")->color();
            seen.bold = checkBox(d, "CheckBoxBold")->isChecked();
            seen.italic = checkBox(d, "CheckBoxItalic")->isChecked();
            seen.underline = checkBox(d, "CheckBoxUnderline")->isChecked();
            seen.strikeOut = checkBox(d, "CheckBoxStrikeOut")->isChecked();
            button(d, "BtnOK")->click();
        });
        QCOMPARE(seen, font);
        // Confirming without a change gives the same values back, the face spelt as stored.
        QVERIFY(ok);
        QCOMPARE(kept, font);
    }

    // Every size from 8 to 24 makes 24 - 8 + 1 = 17 entries. The dialog is built directly and
    // never run, so no hook is needed.
    void offersEightToTwentyFour()
    {
        FontDialog d(FontChoice{QStringLiteral("宋体"), 11, Qt::black, false, false, false, false});
        QStringList offered;
        for (int i = 0; i < comboBox(d, "ComboBoxSize")->count(); ++i)
            offered << comboBox(d, "ComboBoxSize")->itemText(i);
        QCOMPARE(offered.size(), 17);
        QCOMPARE(offered.first(), QStringLiteral("8"));
        QCOMPARE(offered.last(), QStringLiteral("24"));
        QCOMPARE(d.windowTitle(), QStringLiteral("字体"));
    }

    void givesBackTheChosenValues_data()
    {
        QTest::addColumn<QString>("typedSize");
        QTest::addColumn<int>("expectedSize");
        // Not clamped here: the reader clamps 28 to 24 and 6 to 8 itself.
        QTest::newRow("28") << QStringLiteral("28") << 28;
        QTest::newRow("6") << QStringLiteral("6") << 6;
        QTest::newRow("16") << QStringLiteral("16") << 16;
        // The empty string types nothing after the box is cleared, so OK meets a blank size and
        // the starting 11 has to survive.
        QTest::newRow("no number keeps the size") << QString() << 11;
    }
    void givesBackTheChosenValues()
    {
        QFETCH(QString, typedSize);
        QFETCH(int, expectedSize);
        const QString face = otherFamily(QStringLiteral("宋体"));
        const QColor picked(10, 200, 90);
        FontChoice font{QStringLiteral("宋体"), 11, QColor(0, 0, 0), false, false, false, false};
        const bool ok = runChooser(
            font,
            [&](FontDialog &d) {
                // The face is picked by its index in the list, so it has to be one the box offers.
                comboBox(d, "ComboBoxFace")->setCurrentIndex(comboBox(d, "ComboBoxFace")->findText(face));
                comboBox(d, "ComboBoxSize")->lineEdit()->selectAll();
                QTest::keyClick(comboBox(d, "ComboBoxSize")->lineEdit(), Qt::Key_Delete);
                QTest::keyClicks(comboBox(d, "ComboBoxSize")->lineEdit(), typedSize);
                // The colour dialog is opened and answered within this click, so the swatch and
                // the sample text can be checked on the next lines.
                QTest::mouseClick(child<ColorSwatch>(d, "PanelColor"), Qt::LeftButton);
                // A failing check in this lambda returns from the lambda only. OK is then never
                // clicked, and the check of ok after the run fails as well.
                QCOMPARE(child<ColorSwatch>(d, "PanelColor")->color(), picked);
                QCOMPARE(child<QLabel>(d, "LabelSample")->palette().color(QPalette::WindowText), picked);
                // A click toggles, so these four end up ticked only because the starting font has
                // all four styles off.
                QTest::mouseClick(checkBox(d, "CheckBoxBold"), Qt::LeftButton);
                QTest::mouseClick(checkBox(d, "CheckBoxItalic"), Qt::LeftButton);
                QTest::mouseClick(checkBox(d, "CheckBoxUnderline"), Qt::LeftButton);
                QTest::mouseClick(checkBox(d, "CheckBoxStrikeOut"), Qt::LeftButton);
                QVERIFY(child<QLabel>(d, "LabelSample")->font().bold());
                button(d, "BtnOK")->click();
            },
            picked);
        QVERIFY(ok);
        QCOMPARE(font, (FontChoice{face, expectedSize, picked, true, true, true, true}));
    }

    void cancelChangesNothing()
    {
        // Bold starts on so that clearing it below is a real change.
        const FontChoice before{QStringLiteral("宋体"), 11, QColor(1, 2, 3), true, false, false, true};
        FontChoice font = before;
        const bool ok = runChooser(
            font,
            [](FontDialog &d) {
                // The colour dialog itself is accepted here with a new colour. Cancelling the font
                // dialog afterwards has to drop that colour together with the cleared bold and the
                // size 20.
                QTest::mouseClick(child<ColorSwatch>(d, "PanelColor"), Qt::LeftButton);
                checkBox(d, "CheckBoxBold")->setChecked(false);
                comboBox(d, "ComboBoxSize")->setEditText(QStringLiteral("20"));
                button(d, "BtnCancel")->click();
            },
            QColor(250, 250, 0));
        QVERIFY(!ok);
        QCOMPARE(font, before);
    }

    void cancelledColourDialogKeepsTheColour()
    {
        FontChoice font{QStringLiteral("宋体"), 11, QColor(1, 2, 3), false, false, false, false};
        // No colour answer is passed, so the default invalid colour cancels the inner dialog. The
        // font dialog stays open after that and is confirmed with OK, which has to return the
        // starting colour.
        const bool ok = runChooser(font, [](FontDialog &d) {
            QTest::mouseClick(child<ColorSwatch>(d, "PanelColor"), Qt::LeftButton);
            button(d, "BtnOK")->click();
        });
        QVERIFY(ok);
        QCOMPARE(font.color, QColor(1, 2, 3));
    }
};

// The moc include comes after the class because a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled where the class is visible.
QTEST_MAIN(FontDialogTest)
#include "test_font_dialog.moc"
