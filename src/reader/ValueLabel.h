#pragma once

#include <QLabel>

// A label beside a slider that shows the slider's value. It always has room for the widest value
// it can show, in its present font, so the tool bar never squeezes it under its neighbours.
class ValueLabel final : public QLabel
{
    Q_OBJECT
public:
    ValueLabel(const QString &widest, const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    QString m_widest;
};
