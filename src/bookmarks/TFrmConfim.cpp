/*
 * Shows a bookmark question with an OK button that counts down and presses on by itself. The
 * constructor creates the widgets, connects the timer, sets the count through FormCreate and only
 * then starts ticking. Timer1Timer lowers the count and either updates the caption or accepts the
 * dialog. ConfirmSetMark runs one dialog and reports whether it was accepted.
 */
#include "bookmarks/TFrmConfim.h"

#include "platform/IconFactory.h"
#include "platform/ModalDialogs.h"
#include "settings/DialogFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// One variable serves the getter and the setter. A change reaches only dialogs built later, since
// the constructor copies the value into the timer.
int &sharedTickInterval()
{
    static int ms = 1000;
    return ms;
}

QString countdownCaption(int seconds)
{
    return QString::number(seconds) + QStringLiteral("秒后自动确定(&O)");
}
} // namespace

int TFrmConfim::tickInterval()
{
    return sharedTickInterval();
}

void TFrmConfim::setTickInterval(int ms)
{
    sharedTickInterval() = ms;
}

TFrmConfim::TFrmConfim(QWidget *parent, int tickMs) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConfim"));
    DialogFrame::prepare(*this, QStringLiteral("确认"), QSize(262, 106));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 16, 33, 33);
    Image1->setPixmap(IconFactory::pixmap(IconFactory::Glyph::SetMark, 33));

    Label1 = new QLabel(QStringLiteral("确实要在本页设书签吗？"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(64, 32);
    Label1->adjustSize();

    // CountDown is still 0 at this point, so the caption takes a literal 3, which has to match the
    // value set in FormCreate.
    RzButton1 = DialogFrame::button(*this, "RzButton1", countdownCaption(3), QRect(30, 70, 123, 23),
                                    DialogFrame::ButtonRole::Default);
    RzButton2 = DialogFrame::button(*this, "RzButton2", QStringLiteral("取消(&C)"), QRect(158, 70, 75, 23),
                                    DialogFrame::ButtonRole::Cancel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TFrmConfim::Timer1Timer);
    // Once answered, a late tick must not turn a Cancel into OK.
    connect(this, &QDialog::finished, Timer1, &QTimer::stop);
    // The count must be set before the timer starts: from 0 the first tick would give -1 and
    // accept the dialog at once.
    FormCreate();
    const int ms = tickMs < 0 ? tickInterval() : tickMs;
    // A zero interval would spin; it means no countdown at all.
    if (ms > 0) {
        Timer1->setInterval(ms);
        Timer1->start();
    }
}

void TFrmConfim::FormCreate()
{
    CountDown = 3;
}

void TFrmConfim::Timer1Timer()
{
    // The captions run 3, 2, 1; the third tick reaches 0 and accepts instead of showing it.
    --CountDown;
    if (CountDown <= 0) {
        Timer1->stop();
        accept();
        return;
    }
    RzButton1->setText(countdownCaption(CountDown));
}

bool ConfirmSetMark(QWidget *parent)
{
    TFrmConfim dialog(parent);
    return ModalDialogs::exec(dialog) == QDialog::Accepted;
}
