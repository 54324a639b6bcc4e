#pragma once

#include <QColor>

// Colours are stored as integers with red in the lowest byte, green next, blue in the third.
inline QColor colorFromInt(qint64 value)
{
    const auto v = static_cast<quint32>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

inline qint64 colorToInt(const QColor &color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}
