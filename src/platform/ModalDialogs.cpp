/*
 * Prepares the file and folder choosers and runs them through exec(), where an installed hook can
 * stand in for the modal loop. The chooser's start folder is first moved up to one that exists,
 * and a result other than Accepted comes back empty.
 */
#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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

namespace {
// The toolkit's dialogs name files in UTF-8: a folder named otherwise (GBK) is started from the
// nearest folder above it they can show.
QString reachableFolder(const QString &start)
{
    QString dir = start.isEmpty() ? QString() : QDir::cleanPath(start);
    // With only /books present, /books/gone/x climbs to /books/gone and then stops at /books.
    while (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        const QString up = QFileInfo(dir).absolutePath();
        // The root is its own parent, so without this check the climb could go on for ever.
        if (up == dir)
            return {};
        dir = up;
    }
    return dir;
}
} // namespace

QStringList openFiles(QWidget *parent, const QString &title, const QString &filter, const QString &start)
{
    QFileDialog dialog(parent, title, reachableFolder(start), filter);
    dialog.setObjectName(QStringLiteral("OpenDialogTxt"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This is the exec() above, called last so that a hook sees the finished dialog.
    if (exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    QFileDialog dialog(parent, title, reachableFolder(start));
    dialog.setObjectName(QStringLiteral("SelectFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (exec(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // first() needs a non-empty list, so an empty selection reads as cancelled.
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace ModalDialogs
