#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QPushButton;
class QRect;

// The frame every small dialog of the reader shares: caption, a close box and nothing else,
// the dialog font "宋体" 9 pt, and a place in the middle of the screen.
namespace DialogFrame {

// A clientSize that is empty leaves the size to the dialog's layout and only centres it later.
void prepare(QDialog &dialog, const QString &caption, QSize clientSize = QSize());

enum class ButtonRole {
    Default, // answers Enter and closes the dialog with OK
    Cancel,  // closes the dialog with Cancel; Enter never presses it
    Plain,   // neither default nor auto-default: the caller connects its click
};
// A push button of the dialog at geometry; objectName is the control's name.
QPushButton *button(QDialog &dialog, const char *objectName, const QString &text, const QRect &geometry,
                    ButtonRole role);

} // namespace DialogFrame
