#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "bookmarks/TFrmConfim.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
QString caption(int seconds)
{
    return QString::number(seconds) + QStringLiteral("秒后自动确定(&O)");
}

// Runs action on the modal dialog as soon as its loop runs.
void whenModal(std::function<void(QWidget *)> action)
{
    QTimer::singleShot(0, qApp, [action]() {
        if (QWidget *modal = QApplication::activeModalWidget())
            action(modal);
        else
            whenModal(action);
    });
}

// Runs the real modal loop of ConfirmSetMark and notes where the countdown stood when it closed.
struct ModalRun
{
    bool result = false;
    int countDownAtClose = -1;
    QStringList captionsAtTicks;
};

ModalRun runConfirm(std::function<void(TFrmConfim *)> whileOpen = {})
{
    ModalRun run;
    ModalDialogs::setHook([&run, whileOpen](QDialog &dialog) {
        auto *confirm = qobject_cast<TFrmConfim *>(&dialog);
        // Connected after the dialog's own handler, so it sees the caption each tick left.
        QObject::connect(confirm->Timer1, &QTimer::timeout, confirm,
                         [&run, confirm]() { run.captionsAtTicks << confirm->RzButton1->text(); });
        if (whileOpen)
            whenModal([whileOpen, confirm](QWidget *) { whileOpen(confirm); });
        const int code = dialog.exec();
        run.countDownAtClose = confirm->CountDown;
        return code;
    });
    run.result = ConfirmSetMark(nullptr);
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

        TFrmConfim::setTickInterval(1000);
    }

    void layoutAndTexts()
    {
        TFrmConfim d(nullptr, 0);
        DialogTestSupport::verifyFrame(d, QStringLiteral("确认"), QSize(262, 106));
        QCOMPARE(d.Image1->geometry(), QRect(24, 16, 33, 33));
        const QImage icon = d.Image1->pixmap().toImage();
        QCOMPARE(icon.size(), QSize(33, 33));
        QCOMPARE(qAlpha(icon.pixel(0, 32)), 0); // transparent around the glyph
        QCOMPARE(qAlpha(icon.pixel(16, 16)), 255);
        QCOMPARE(d.Label1->text(), QStringLiteral("确实要在本页设书签吗？"));
        QCOMPARE(d.Label1->pos(), QPoint(64, 32));
        QCOMPARE(d.RzButton1->geometry(), QRect(30, 70, 123, 23));
        QCOMPARE(d.RzButton1->text(), caption(3));
        QVERIFY(d.RzButton1->isDefault());
        QCOMPARE(d.RzButton2->pos(), QPoint(158, 70));
        QCOMPARE(d.RzButton2->text(), QStringLiteral("取消(&C)"));
    }

    void timerRunsFromCreation()
    {
        TFrmConfim byDefault;
        QVERIFY(byDefault.Timer1->isActive());
        QCOMPARE(byDefault.Timer1->interval(), 1000);
        TFrmConfim::setTickInterval(250);
        TFrmConfim shortened;
        QCOMPARE(shortened.Timer1->interval(), 250);
        TFrmConfim given(nullptr, 40);
        QCOMPARE(given.Timer1->interval(), 40);
        TFrmConfim never(nullptr, 0);
        QVERIFY(!never.Timer1->isActive());
    }

    void countdownCaptionsThenOk()
    {
        TFrmConfim d(nullptr, 60000);
        QCOMPARE(d.CountDown, 3);
        d.Timer1Timer();
        QCOMPARE(d.RzButton1->text(), caption(2));
        QCOMPARE(d.result(), 0);
        d.Timer1Timer();
        QCOMPARE(d.RzButton1->text(), caption(1));
        QCOMPARE(d.result(), 0);
        QVERIFY(d.Timer1->isActive());
        d.Timer1Timer();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.Timer1->isActive());
        QCOMPARE(d.RzButton1->text(), caption(1));
    }

    void anAnswerStopsTheCountdown()
    {
        TFrmConfim d(nullptr, 60000);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.Timer1->isActive());
    }

    void leftAloneItClosesItselfAsOk()
    {
        TFrmConfim::setTickInterval(15);
        const ModalRun run = runConfirm();
        QVERIFY(run.result);
        QCOMPARE(run.countDownAtClose, 0);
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
        TFrmConfim::setTickInterval(5000);
        const ModalRun run = runConfirm([action](TFrmConfim *d) {
            switch (action) {
            case 0:
                QTest::keyClick(d, Qt::Key_Enter);
                break;
            case 1:
                QTest::keyClick(d->RzButton2, Qt::Key_Return);
                break;
            case 2:
                QTest::keyClick(d, Qt::Key_Escape);
                break;
            case 3:
                d->close();
                break;
            default:
                QTest::mouseClick(d->RzButton2, Qt::LeftButton);
            }
        });
        QCOMPARE(run.result, expected);
        QCOMPARE(run.countDownAtClose, 3);
    }

    void drivenThroughTheSeam()
    {
        for (const bool ok : {true, false}) {
            ModalDialogs::setHook([ok](QDialog &dialog) {
                auto *confirm = qobject_cast<TFrmConfim *>(&dialog);
                (ok ? confirm->RzButton1 : confirm->RzButton2)->click();
                return dialog.result();
            });
            QCOMPARE(ConfirmSetMark(nullptr), ok);
        }
    }
};

QTEST_MAIN(ConfirmDialogTest)
#include "test_confirm_dialog.moc"
