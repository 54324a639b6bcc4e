/*
 * Checks the bookmark confirmation dialog, whose countdown starts at 3 and answers OK by itself
 * unless the user answers first. Some tests build the dialog directly and push ticks by hand, with
 * no event loop. The others call ConfirmMarkDialog::run with a hook set in ModalDialogs; the hook
 * receives the dialog and supplies its result code, either from a real exec or from a button
 * click. The tick interval is shared between dialogs, so it is put back after each test.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "bookmarks/ConfirmMarkDialog.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
using DialogTestSupport::button;
using DialogTestSupport::child;

QTimer *timer(const QDialog &d)
{
    return child<QTimer>(d, "Timer1");
}

// One tick of the countdown, as its timer would deliver it.
void tick(QDialog &d)
{
    // QTimer::timeout is a private signal, so it is invoked by name. The connected handlers have
    // finished when this returns, and the timer need not be due.
    QMetaObject::invokeMethod(timer(d), "timeout");
}

QString caption(int seconds)
{
    return QString::number(seconds) + QStringLiteral("秒后自动确定(&O)");
}

// Runs action on the modal dialog as soon as its loop runs.
void whenModal(std::function<void(QWidget *)> action)
{
    // The zero delay waits for the next pass of the event loop. If no modal widget is active yet,
    // the action queues itself again, so it may be posted before exec starts.
    QTimer::singleShot(0, qApp, [action]() {
        if (QWidget *modal = QApplication::activeModalWidget())
            action(modal);
        else
            whenModal(action);
    });
}

// Runs the real modal loop of ConfirmMarkDialog::run and notes where the countdown stood when it closed.
struct ModalRun
{
    bool result = false;
    // Stays at -1 if the hook never ran, which differs from 0, a countdown that ran out.
    int countDownAtClose = -1;
    QStringList captionsAtTicks;
};

ModalRun runConfirm(std::function<void(ConfirmMarkDialog *)> whileOpen = {})
{
    ModalRun run;
    ModalDialogs::setHook([&run, whileOpen](QDialog &dialog) {
        auto *confirm = qobject_cast<ConfirmMarkDialog *>(&dialog);
        // Connected after the dialog's own handler, so it sees the caption each tick left.
        QObject::connect(timer(*confirm), &QTimer::timeout, confirm,
                         [&run, confirm]() { run.captionsAtTicks << button(*confirm, "RzButton1")->text(); });
        // Has to be queued before exec, which blocks until the dialog closes.
        if (whileOpen)
            whenModal([whileOpen, confirm](QWidget *) { whileOpen(confirm); });
        const int code = dialog.exec();
        // Read inside the hook, where the dialog is still alive.
        run.countDownAtClose = confirm->secondsLeft();
        return code;
    });
    run.result = ConfirmMarkDialog::run(nullptr);
    // The hook refers to the local run, so it must be removed before this function returns.
    ModalDialogs::setHook({});
    return run;
}
} // namespace

class ConfirmDialogTest : public QObject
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

        // timerRunsFromCreation expects 1000 as the default, so a shorter interval must not carry
        // over from another test.
        ConfirmMarkDialog::setTickInterval(1000);
    }

    void layoutAndTexts()
    {
        // An interval of 0 leaves the timer stopped, so the caption stays at 3 however long the
        // checks take.
        ConfirmMarkDialog d(nullptr, 0);
        DialogTestSupport::verifyFrame(d, QStringLiteral("确认"), QSize(262, 106));
        QCOMPARE(child<QLabel>(d, "Image1")->geometry(), QRect(24, 16, 33, 33));
        const QImage icon = child<QLabel>(d, "Image1")->pixmap().toImage();
        QCOMPARE(icon.size(), QSize(33, 33));
        QCOMPARE(qAlpha(icon.pixel(0, 32)), 0); // transparent around the glyph
        QCOMPARE(qAlpha(icon.pixel(16, 16)), 255);
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("确实要在本页设书签吗？"));
        QCOMPARE(child<QLabel>(d, "Label1")->pos(), QPoint(64, 32));
        QCOMPARE(button(d, "RzButton1")->geometry(), QRect(30, 70, 123, 23));
        QCOMPARE(button(d, "RzButton1")->text(), caption(3));
        QVERIFY(button(d, "RzButton1")->isDefault());
        QCOMPARE(button(d, "RzButton2")->pos(), QPoint(158, 70));
        QCOMPARE(button(d, "RzButton2")->text(), QStringLiteral("取消(&C)"));
    }

    void timerRunsFromCreation()
    {
        // Must come before setTickInterval(250), as it reads the shared default.
        ConfirmMarkDialog byDefault;
        QVERIFY(timer(byDefault)->isActive());
        QCOMPARE(timer(byDefault)->interval(), 1000);
        ConfirmMarkDialog::setTickInterval(250);
        ConfirmMarkDialog shortened;
        QCOMPARE(timer(shortened)->interval(), 250);
        // An interval passed to the constructor wins over the shared 250.
        ConfirmMarkDialog given(nullptr, 40);
        QCOMPARE(timer(given)->interval(), 40);
        ConfirmMarkDialog never(nullptr, 0);
        QVERIFY(!timer(never)->isActive());
    }

    void countdownCaptionsThenOk()
    {
        // With a minute between real ticks, only the calls to tick() move the countdown.
        ConfirmMarkDialog d(nullptr, 60000);
        QCOMPARE(d.secondsLeft(), 3);
        tick(d);
        QCOMPARE(button(d, "RzButton1")->text(), caption(2));
        QCOMPARE(d.result(), 0);
        tick(d);
        QCOMPARE(button(d, "RzButton1")->text(), caption(1));
        QCOMPARE(d.result(), 0);
        QVERIFY(timer(d)->isActive());
        tick(d);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!timer(d)->isActive());
        // The third tick accepts without writing a new caption, so the button goes 3, 2, 1 and
        // never shows 0.
        QCOMPARE(button(d, "RzButton1")->text(), caption(1));
    }

    void anAnswerStopsTheCountdown()
    {
        ConfirmMarkDialog d(nullptr, 60000);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Rejected is 0, which is also the result before any answer, so the stopped timer is what
        // shows that Esc was handled.
        QVERIFY(!timer(d)->isActive());
    }

    void leftAloneItClosesItselfAsOk()
    {
        ConfirmMarkDialog::setTickInterval(15);
        const ModalRun run = runConfirm();
        QVERIFY(run.result);
        QCOMPARE(run.countDownAtClose, 0);
        // Three ticks give three entries; the last repeats 1 because the closing tick leaves the
        // caption alone.
        QCOMPARE(run.captionsAtTicks, (QStringList{caption(2), caption(1), caption(1)}));
    }

    // Keys and the close box in the real modal loop, before the first tick: a slow countdown
    // would answer OK on its own, so the countdown must still stand at 3 when it closes.
    void keysAndCloseBox_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Enter") << 0 << true;
        QTest::newRow("Return on the cancel button") << 1 << true;
        QTest::newRow("Esc") << 2 << false;
        QTest::newRow("close box") << 3 << false;
        QTest::newRow("cancel button") << 4 << false;
    }
    void keysAndCloseBox()
    {
        QFETCH(int, action);
        QFETCH(bool, expected);
        ConfirmMarkDialog::setTickInterval(5000);
        const ModalRun run = runConfirm([action](ConfirmMarkDialog *d) {
            switch (action) {
            case 0:
                QTest::keyClick(d, Qt::Key_Enter);
                break;
            case 1:
                // The key goes to the cancel button itself, yet the expected answer is true:
                // Return means OK wherever the focus is.
                QTest::keyClick(button(*d, "RzButton2"), Qt::Key_Return);
                break;
            case 2:
                QTest::keyClick(d, Qt::Key_Escape);
                break;
            case 3:
                d->close();
                break;
            default:
                QTest::mouseClick(button(*d, "RzButton2"), Qt::LeftButton);
            }
        });
        QCOMPARE(run.result, expected);
        QCOMPARE(run.countDownAtClose, 3);
    }

    void drivenThroughTheSeam()
    {
        for (const bool ok : {true, false}) {
            // No exec here: click() sets the result before it returns, so run gets its answer
            // without an event loop.
            ModalDialogs::setHook([ok](QDialog &dialog) {
                auto *confirm = qobject_cast<ConfirmMarkDialog *>(&dialog);
                (ok ? button(*confirm, "RzButton1") : button(*confirm, "RzButton2"))->click();
                return dialog.result();
            });
            QCOMPARE(ConfirmMarkDialog::run(nullptr), ok);
        }
    }
};

QTEST_MAIN(ConfirmDialogTest)
#include "test_confirm_dialog.moc"
