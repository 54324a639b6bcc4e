#include "settings/LineSpaceDialog.h"

#include "platform/ModalDialogs.h"
#include "settings/ClampingSpinBox.h"
#include "settings/DialogFrame.h"

#include <QPushButton>

LineSpaceDialog::LineSpaceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLineSpace"));
    DialogFrame::prepare(*this, QStringLiteral("行间距"), QSize(252, 106));

    m_spacingSpin = new ClampingSpinBox(this);
    m_spacingSpin->setObjectName(QStringLiteral("RzSpinEdit1"));
    m_spacingSpin->setRange(0, 20);
    m_spacingSpin->setGeometry(40, 20, 172, 23);

    // accept() is virtual: the default button's click reaches the override that reads the field.
    DialogFrame::button(*this, "RzButton1", QStringLiteral("确定(&O)"), QRect(40, 66, 80, 25),
                        DialogFrame::ButtonRole::Default);
    DialogFrame::button(*this, "RzButton2", QStringLiteral("取消(&C)"), QRect(132, 66, 80, 25),
                        DialogFrame::ButtonRole::Cancel);

    m_spacingSpin->setFocus();
}

int LineSpaceDialog::spacing() const
{
    // Enter or a click on OK does not always take the focus from the field: read the text itself.
    m_spacingSpin->interpretText();
    return m_spacingSpin->value();
}

void LineSpaceDialog::setSpacing(int spacing)
{
    m_spacingSpin->setValue(spacing);
}

void LineSpaceDialog::accept()
{
    m_spacingSpin->interpretText();
    QDialog::accept();
}

bool LineSpaceDialog::run(QWidget *parent, int &spacing)
{
    LineSpaceDialog dialog(parent);
    dialog.setSpacing(spacing);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    spacing = dialog.spacing();
    return true;
}
