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

namespace {
// What xdg-open's exit code says went wrong (its manual's codes); empty for success.
QString openerFailure(int code)
{
    switch (code) {
    case 0:
        return {};
    case 3:
        return QStringLiteral("没有可以打开它的程序（未找到浏览器）");
    case 4:
        return QStringLiteral("打开它的程序未能启动");
    default:
        return QStringLiteral("xdg-open 失败（退出码 %1）").arg(code);
    }
}

// The address or absolute path the opener is given; empty for blank or invalid text. A local file
// goes as its absolute path, anything else as an encoded address: neither can begin with "-".
QString openerTarget(const QString &text)
{
    const QString trimmed = trimControls(text);
    if (trimmed.isEmpty())
        return {};
    const QUrl url = QUrl::fromUserInput(trimmed, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return {};
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}
} // namespace

void openDocument(const QString &text)
{
    if (const QString target = openerTarget(text); !target.isEmpty())
        openWithDesktop(target);
}

void openDocument(const QString &text, QObject *context, const std::function<void(const QString &reason)> &failed)
{
    const QString target = openerTarget(text);
    if (target.isEmpty())
        return;
    const QString notStarted =
        ProgramLauncher::startWatched(QStringLiteral("xdg-open"), {target}, context, [failed](int code) {
            if (const QString reason = openerFailure(code); !reason.isEmpty())
                failed(reason);
        });
    if (!notStarted.isEmpty())
        failed(QStringLiteral("无法运行 xdg-open：") + notStarted);
}

void showFileProperties(QWidget *parent, const QString &path)
{
    FilePropertiesDialog dialog(path, parent);
    ModalDialogs::exec(dialog);
}
