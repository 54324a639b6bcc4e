/*
 * Checks a small dialog that edits one number between 0 and 20, from its layout to what its caller
 * gets back. The direct tests build the dialog on the stack and type into its spin box, then look
 * at the text before and the value after the field loses focus. The confirm and cancel tests go
 * through the static run call instead, with a modal hook that drives the dialog while it is open.
 * Widgets are looked up by object name, so renaming one breaks these tests.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "settings/ClampingSpinBox.h"
#include "settings/LineSpaceDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {
using DialogTestSupport::button;
using DialogTestSupport::child;
using DialogTestSupport::typeInto;

ClampingSpinBox *spin(const QDialog &d)
{
    return child<ClampingSpinBox>(d, "RzSpinEdit1");
}

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the result can be checked on the next line.
void focusOut(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// QAbstractSpinBox::lineEdit() is protected, so the editor is found as a child widget.
QLineEdit *editOf(QAbstractSpinBox *spin)
{
    return spin->findChild<QLineEdit *>();
}

// Runs LineSpaceDialog::run with the dialog driven by drive; gives the result and the spacing.
std::pair<bool, int> runDialog(int spacing, std::function<void(LineSpaceDialog &)> drive)
{
    // The hook has to be in place before run opens the dialog.
    ModalDialogs::setHook([drive](QDialog &dialog) { return DialogTestSupport::driveShown(dialog, drive); });
    const bool ok = LineSpaceDialog::run(nullptr, spacing);
    // The hook holds drive, whose captures refer to the calling test's locals, so it must not
    // outlive this call.
    ModalDialogs::setHook({});
    return {ok, spacing};
}
} // namespace

class LineSpaceDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    // Qt Test calls this after each test function and, for data-driven ones, after each row.
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    void layoutAndTexts()
    {
        LineSpaceDialog d;
        DialogTestSupport::verifyFrame(d, QStringLiteral("行间距"), QSize(252, 106));
        QCOMPARE(spin(d)->minimum(), 0);
        QCOMPARE(spin(d)->maximum(), 20);
        QCOMPARE(button(d, "RzButton1")->text(), QStringLiteral("确定(&O)"));
        QVERIFY(button(d, "RzButton1")->isDefault());
        QCOMPARE(button(d, "RzButton2")->text(), QStringLiteral("取消(&C)"));
        QVERIFY(!button(d, "RzButton2")->isDefault());
        // An auto-default button becomes the default once it has focus, and Enter would then
        // cancel.
        QVERIFY(!button(d, "RzButton2")->autoDefault());
    }

    // What ends in the field after typing and leaving it; a plain QSpinBox would not even take
    // the out-of-range text.
    void typedValuesAreClamped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownWhileTyping");
        QTest::addColumn<int>("expected");
        QTest::newRow("35") << QStringLiteral("35") << QStringLiteral("35") << 20;
        QTest::newRow("in range") << QStringLiteral("7") << QStringLiteral("7") << 7;
        QTest::newRow("upper end") << QStringLiteral("20") << QStringLiteral("20") << 20;
        QTest::newRow("leading zero") << QStringLiteral("09") << QStringLiteral("09") << 9;
        QTest::newRow("negative") << QStringLiteral("-4") << QStringLiteral("-4") << 0;
        // These 21 digits overflow even a 64-bit integer, so a plain number conversion cannot
        // supply the 20.
        QTest::newRow("huge") << QStringLiteral("123456789012345678901") << QStringLiteral("123456789012345678901")
                              << 20;
        QTest::newRow("letters refused") << QStringLiteral("x1y") << QStringLiteral("1") << 1;
    }
    void typedValuesAreClamped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shownWhileTyping);
        QFETCH(int, expected);
        LineSpaceDialog d;
        // No row expects 6, so a value left untouched cannot pass.
        d.setSpacing(6);
        typeInto(spin(d), typed);
        QCOMPARE(editOf(spin(d))->text(), shownWhileTyping);
        focusOut(spin(d));
        QCOMPARE(spin(d)->value(), expected);
        // The text is checked besides the value: "09" must be rewritten as "9".
        QCOMPARE(editOf(spin(d))->text(), QString::number(expected));
    }

    void plainSpinBoxRefusesWhatOursTakes()
    {
        // The reason for the subclass: keep this check so the difference stays visible.
        QSpinBox plain;
        plain.setRange(0, 20);
        // The 3 is accepted, but 35 exceeds 20, so the 5 is refused and "3" stays.
        typeInto(&plain, QStringLiteral("35"));
        QCOMPARE(editOf(&plain)->text(), QStringLiteral("3"));
    }

    void givenValuesAreClamped()
    {
        LineSpaceDialog d;
        d.setSpacing(35);
        QCOMPARE(d.spacing(), 20);
        d.setSpacing(-3);
        QCOMPARE(d.spacing(), 0);
    }

    void confirmAndCancel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed"); // empty: leave the field alone
        QTest::addColumn<int>("how");       // 0 click OK, 1 Enter in the field, 2 Esc, 3 Cancel, 4 close box
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        QTest::newRow("unchanged OK") << 6 << QString() << 0 << true << 6;
        QTest::newRow("typed 35 then OK") << 6 << QStringLiteral("35") << 0 << true << 20;
        QTest::newRow("typed 35 then Enter") << 6 << QStringLiteral("35") << 1 << true << 20;
        QTest::newRow("typed 12 then Enter") << 6 << QStringLiteral("12") << 1 << true << 12;
        // 12 is within the range, so if a cancelled edit leaked out, the result would be 12
        // instead of 6.
        QTest::newRow("typed then Esc") << 6 << QStringLiteral("12") << 2 << false << 6;
        QTest::newRow("typed then Cancel") << 6 << QStringLiteral("12") << 3 << false << 6;
        QTest::newRow("typed then close box") << 6 << QStringLiteral("12") << 4 << false << 6;
        // The field opens at 20 for a stored 40, and OK without typing returns that 20.
        QTest::newRow("stored value outside the range") << 40 << QString() << 0 << true << 20;
    }
    void confirmAndCancel()
    {
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(int, how);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        const auto [result, spacing] = runDialog(start, [&](LineSpaceDialog &d) {
            QCOMPARE(spin(d)->value(), qBound(0, start, 20));
            if (!typed.isEmpty())
                typeInto(spin(d), typed);
            switch (how) {
            case 0:
                // click() does not itself move the focus to the button, so a typed 35 must become
                // 20 without the field being left first.
                button(d, "RzButton1")->click();
                break;
            case 1:
                QTest::keyClick(spin(d), Qt::Key_Return);
                break;
            case 2:
                QTest::keyClick(spin(d), Qt::Key_Escape);
                break;
            case 3:
                QTest::mouseClick(button(d, "RzButton2"), Qt::LeftButton);
                break;
            default:
                d.close();
            }
        });
        QCOMPARE(result, ok);
        QCOMPARE(spacing, expected);
    }
};

QTEST_MAIN(LineSpaceDialogTest)
#include "test_line_space_dialog.moc"
