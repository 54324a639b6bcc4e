#include "library/ShellActions.h"

#include "library/DesktopApps.h"
#include "library/FilePropertiesDialog.h"
#include "library/ProgramChooserDialog.h"
#include "library/ProgramLauncher.h"
#include "platform/ModalDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// xdg-open picks the desktop's own opener (gio, kde-open, ...). Its result only says it started,
// which is why the association is asked first.
bool openWithDesktop(const QString &target)
{
    return ProgramLauncher::startDetached(QStringLiteral("xdg-open"), {target});
}

// Blanks and control characters at either end, as the shell trims an address.
QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

void shellOpenFile(QWidget *parent, const QString &path)
{
    // Absolute, so that a name beginning with "-" cannot pass for an option of the opener.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (DesktopApps::defaultAppFor(file).isEmpty())
        openWithChooser(parent, file);
    else
        openWithDesktop(file);
}

void openWithChooser(QWidget *parent, const QString &path)
{
    ProgramChooserDialog dialog(QFileInfo(path).absoluteFilePath(), parent);
    if (ModalDialogs::exec(dialog) == QDialog::Accepted)
        dialog.startChosen();
}

void openDocument(const QString &text)
{
    const QString trimmed = trimControls(text);
    if (trimmed.isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(trimmed, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return;
    // A local file goes as its absolute path, anything else as an encoded address: neither can begin with "-".
    openWithDesktop(url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
}

void showFileProperties(QWidget *parent, const QString &path)
{
    FilePropertiesDialog dialog(path, parent);
    ModalDialogs::exec(dialog);
}
