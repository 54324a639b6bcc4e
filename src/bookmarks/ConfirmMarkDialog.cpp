/*
 * Asks whether to set a bookmark on the page and answers yes by itself when nobody does. The
 * constructor builds the widgets and starts a timer; each tick lowers the count and rewrites the
 * OK caption until the count runs out and the dialog accepts. run() wraps one such dialog and
 * turns its result into a bool. The interval is shared by the dialogs of this class, and each
 * reads it at most once, while being built.
 */
#include "bookmarks/ConfirmMarkDialog.h"

#include "platform/IconFactory.h"
#include "platform/ModalDialogs.h"
#include "settings/DialogFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// The local static gives the getter and the setter one variable. The unnamed namespace keeps it
// apart from the function of the same name in TFrmConfim.cpp, so each dialog class has its own
// interval.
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

int ConfirmMarkDialog::tickInterval()
{
    return sharedTickInterval();
}

void ConfirmMarkDialog::setTickInterval(int ms)
{
    sharedTickInterval() = ms;
}

ConfirmMarkDialog::ConfirmMarkDialog(QWidget *parent, int tickMs) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConfim"));
    DialogFrame::prepare(*this, QStringLiteral("确认"), QSize(262, 106));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(24, 16, 33, 33);
    icon->setPixmap(IconFactory::pixmap(IconFactory::Glyph::SetMark, 33));

    auto *question = new QLabel(QStringLiteral("确实要在本页设书签吗？"), this);
    question->setObjectName(QStringLiteral("Label1"));
    question->move(64, 32);
    question->adjustSize();

    // m_secondsLeft already holds 3 from its initializer in the class, so the first caption agrees
    // with the count.
    m_okButton = DialogFrame::button(*this, "RzButton1", countdownCaption(m_secondsLeft), QRect(30, 70, 123, 23),
                                     DialogFrame::ButtonRole::Default);
    DialogFrame::button(*this, "RzButton2", QStringLiteral("取消(&C)"), QRect(158, 70, 75, 23),
                        DialogFrame::ButtonRole::Cancel);

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("Timer1"));
    connect(m_countdownTimer, &QTimer::timeout, this, &ConfirmMarkDialog::countdownTicked);
    // Once answered, a late tick must not turn a Cancel into OK.
    connect(this, &QDialog::finished, m_countdownTimer, &QTimer::stop);
    const int ms = tickMs < 0 ? tickInterval() : tickMs;
    // A zero interval would spin; it means no countdown at all.
    if (ms > 0) {
        m_countdownTimer->setInterval(ms);
        m_countdownTimer->start();
    }
}

int ConfirmMarkDialog::secondsLeft() const
{
    return m_secondsLeft;
}

void ConfirmMarkDialog::countdownTicked()
{
    // From 3 the ticks give 2, 1 and 0: two new captions, then accept().
    --m_secondsLeft;
    if (m_secondsLeft <= 0) {
        m_countdownTimer->stop();
        accept();
        return;
    }
    m_okButton->setText(countdownCaption(m_secondsLeft));
}

bool ConfirmMarkDialog::run(QWidget *parent)
{
    ConfirmMarkDialog dialog(parent);
    return ModalDialogs::exec(dialog) == QDialog::Accepted;
}
