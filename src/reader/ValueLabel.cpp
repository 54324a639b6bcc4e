/*
 * Both size hints measure the widest text afresh on each call, so a font change needs no stored
 * width to be updated.
 */
#include "reader/ValueLabel.h"

#include <algorithm>

ValueLabel::ValueLabel(const QString &widest, const QString &text, QWidget *parent)
    : QLabel(text, parent), m_widest(widest)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QSize ValueLabel::minimumSizeHint() const
{
    const QSize own = QLabel::minimumSizeHint();
    const int widest = fontMetrics().horizontalAdvance(m_widest) + 2 * margin() + 4;
    // The width stays at least 44 pixels, however short the texts.
    return QSize(std::max({own.width(), widest, 44}), own.height());
}

QSize ValueLabel::sizeHint() const
{
    return minimumSizeHint().expandedTo(QLabel::sizeHint());
}
