#include "settings/TFrmLineSpace.h"

#include "platform/ModalDialogs.h"
#include "settings/ClampingSpinBox.h"
#include "settings/DialogFrame.h"

#include <QPushButton>

TFrmLineSpace::TFrmLineSpace(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLineSpace"));
    DialogFrame::prepare(*this, QStringLiteral("行间距"), QSize(252, 106));

    RzSpinEdit1 = new ClampingSpinBox(this);
    RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
    RzSpinEdit1->setRange(0, 20);
    RzSpinEdit1->setGeometry(40, 20, 172, 23);

    // accept() is virtual: the default button's click reaches the override that reads the field.
    RzButton1 = DialogFrame::button(*this, "RzButton1", QStringLiteral("确定(&O)"), QRect(40, 66, 80, 25),
                                    DialogFrame::ButtonRole::Default);
    RzButton2 = DialogFrame::button(*this, "RzButton2", QStringLiteral("取消(&C)"), QRect(132, 66, 80, 25),
                                    DialogFrame::ButtonRole::Cancel);

    RzSpinEdit1->setFocus();
}

int TFrmLineSpace::spacing() const
{
    // Enter or a click on OK does not always take the focus from the field: read the text itself.
    RzSpinEdit1->interpretText();
    return RzSpinEdit1->value();
}

void TFrmLineSpace::setSpacing(int spacing)
{
    RzSpinEdit1->setValue(spacing);
}

void TFrmLineSpace::accept()
{
    RzSpinEdit1->interpretText();
    QDialog::accept();
}

bool ShowLineSpaceDialog(QWidget *parent, int &spacing)
{
    TFrmLineSpace dialog(parent);
    dialog.setSpacing(spacing);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    spacing = dialog.spacing();
    return true;
}
