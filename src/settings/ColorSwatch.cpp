/*
 * Shows a colour as its own background and reports a left click or Space through clicked(). It
 * does not open the dialog itself: the owner connects clicked() and calls pickColor(), which
 * changes the colour only when the dialog is accepted.
 */
#include "settings/ColorSwatch.h"

#include "platform/ModalDialogs.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

ColorSwatch::ColorSwatch(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Without this the Window colour set in setColor() would not be painted.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setColor(Qt::white);
}

QColor ColorSwatch::color() const
{
    return m_color;
}

void ColorSwatch::setColor(const QColor &color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

bool ColorSwatch::pickColor(const QString &dialogName)
{
    QColorDialog dialog(m_color, window());
    dialog.setObjectName(dialogName);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    // currentColor, not selectedColor: a test hook confirms without pressing the dialog's OK.
    setColor(dialog.currentColor());
    return true;
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the panel before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

void ColorSwatch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
