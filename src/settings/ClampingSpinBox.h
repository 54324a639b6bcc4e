#pragma once

#include <QSpinBox>

// A number field that takes any whole number typed into it and brings it into its range when the
// text is interpreted (focus leaves, Enter, or interpretText()). A plain QSpinBox refuses to take
// "35" at all when its maximum is 20; the reader's fields let it be typed and end as 20.
class ClampingSpinBox final : public QSpinBox
{
    Q_OBJECT
public:
    explicit ClampingSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    int valueFromText(const QString &text) const override;

private:
    // The number in the text, clamped to the range; false when the text holds no number.
    bool clampedNumber(const QString &text, int &value) const;
};
