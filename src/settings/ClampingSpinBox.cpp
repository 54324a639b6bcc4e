/*
 * Lets a number outside the range be typed and replaces it with the nearest limit when editing
 * ends. validate(), fixup() and valueFromText() all read the text through clampedNumber(), so they
 * agree on what counts as a number.
 */
#include "settings/ClampingSpinBox.h"

#include <algorithm>

ClampingSpinBox::ClampingSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

bool ClampingSpinBox::clampedNumber(const QString &text, int &value) const
{
    QString digits = text.trimmed();
    if (!prefix().isEmpty() && digits.startsWith(prefix()))
        digits.remove(0, prefix().size());
    if (!suffix().isEmpty() && digits.endsWith(suffix()))
        digits.chop(suffix().size());
    digits = digits.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Too many digits for a number is simply "far outside the range".
    bool ok = false;
    // Up to 15 digits always fit a qlonglong; with more, ok stays false.
    const qlonglong n = digits.size() > 15 ? 0 : digits.toLongLong(&ok);
    qlonglong signedValue = 0;
    if (!ok)
        signedValue = negative ? qlonglong(minimum()) - 1 : qlonglong(maximum()) + 1;
    else
        signedValue = negative ? -n : n;
    value = int(std::clamp<qlonglong>(signedValue, minimum(), maximum()));
    return true;
}

QValidator::State ClampingSpinBox::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    const QString bare = input.trimmed();
    // Beginnings of a number must not be Invalid, or the field would refuse the keystroke that
    // makes them.
    if (bare.isEmpty() || bare == QLatin1String("-") || bare == QLatin1String("+") || bare == prefix().trimmed())
        return QValidator::Intermediate;
    int value = 0;
    if (!clampedNumber(input, value))
        return QValidator::Invalid;
    // Outside the range the text stays as typed until fixup() brings it in.
    return textFromValue(value) == bare || prefix() + textFromValue(value) + suffix() == input
               ? QValidator::Acceptable
               : QValidator::Intermediate;
}

void ClampingSpinBox::fixup(QString &input) const
{
    int value = 0;
    if (clampedNumber(input, value))
        input = prefix() + textFromValue(value) + suffix();
}

int ClampingSpinBox::valueFromText(const QString &text) const
{
    // clampedNumber() leaves v alone when the text holds no number, so the present value stays.
    int v = value();
    clampedNumber(text, v);
    return v;
}
