#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>

namespace ModalDialogs {
namespace {
Hook &installedHook()
{
    static Hook hook;
    return hook;
}
} // namespace

void setHook(Hook hook)
{
    installedHook() = std::move(hook);
}

int exec(QDialog &dialog)
{
    if (installedHook())
        return installedHook()(dialog);
    return dialog.exec();
}

QStringList openFiles(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialogTxt"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    QFileDialog dialog(parent, title, QDir(start).exists() ? start : QString());
    dialog.setObjectName(QStringLiteral("SelectFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (exec(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace ModalDialogs
