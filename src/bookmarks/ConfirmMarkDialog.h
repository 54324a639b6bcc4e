#pragma once

#include <QDialog>

class QPushButton;
class QTimer;

// The question before a bookmark is set. It confirms itself after three ticks of its timer,
// which runs from the moment the dialog is created.
class ConfirmMarkDialog final : public QDialog
{
    Q_OBJECT
public:
    // tickMs below 0 takes tickInterval(); an interval of 0 never ticks.
    explicit ConfirmMarkDialog(QWidget *parent = nullptr, int tickMs = -1);

    // Shows the dialog modally; true when it closed with OK (pressed, Enter, or the countdown).
    static bool run(QWidget *parent);

    // Interval of the countdown for dialogs created from now on (1000 ms unless changed);
    // tests shorten it.
    static int tickInterval();
    static void setTickInterval(int ms);

    // Ticks still to come before the dialog confirms itself.
    int secondsLeft() const;

private slots:
    void countdownTicked();

private:
    QPushButton *m_okButton = nullptr;
    QTimer *m_countdownTimer = nullptr;
    int m_secondsLeft = 3;
};
