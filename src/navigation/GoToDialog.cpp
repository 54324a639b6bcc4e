/*
 * Asks for a page number or a percentage in a small modal dialog and returns what was typed. The
 * text is neither checked nor converted here, so the caller must handle input that is malformed or
 * out of range.
 */
#include "navigation/GoToDialog.h"

#include "platform/ModalDialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GoToDialog::GoToDialog(QWidget *parent, int currentPage, int pages) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGoTo"));
    setWindowTitle(QStringLiteral("转到页"));
    auto *column = new QVBoxLayout(this);
    auto *label = new QLabel(
        QStringLiteral("页码（1 - ") + QString::number(pages) + QStringLiteral("）或百分比（如 50%）："), this);
    column->addWidget(label);
    m_edit = new QLineEdit(QString::number(currentPage), this);
    m_edit->setObjectName(QStringLiteral("GoToEdit"));
    // Typing at once replaces the suggested page.
    m_edit->selectAll();
    label->setBuddy(m_edit);
    column->addWidget(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// No value means the dialog was cancelled; accepting an empty box returns an empty string, so
// callers can tell the two apart. The dialog lives on the stack, and its text is returned by value
// before it is destroyed.
std::optional<QString> GoToDialog::ask(QWidget *parent, int currentPage, int pages)
{
    GoToDialog dialog(parent, currentPage, pages);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.edit()->text();
}
