#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The question before a bookmark is set. It confirms itself after three ticks of its timer,
// which runs from the moment the dialog is created.
class TFrmConfim final : public QDialog
{
    Q_OBJECT
public:
    // tickMs below 0 takes tickInterval(); an interval of 0 never ticks.
    explicit TFrmConfim(QWidget *parent = nullptr, int tickMs = -1);

    // Interval of the countdown for dialogs created from now on (1000 ms unless changed);
    // tests shorten it.
    static int tickInterval();
    static void setTickInterval(int ms);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *RzButton1 = nullptr;
    QPushButton *RzButton2 = nullptr;
    QTimer *Timer1 = nullptr;
    int CountDown = 0;

public slots:
    void Timer1Timer();

private:
    void FormCreate();
};

// Shows the dialog modally; true when it closed with OK (pressed, Enter, or the countdown).
bool ConfirmSetMark(QWidget *parent);
