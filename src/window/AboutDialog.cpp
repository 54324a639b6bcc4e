/*
 * Builds and runs the about box. The constructor lays out, from top to bottom, the version, the
 * libraries with their licences, the folder the reader keeps its files in and a Close button.
 * run() makes the dialog on the stack, so it lives only as long as it is open.
 */
#include "window/AboutDialog.h"

#include "platform/AppPaths.h"
#include "platform/ModalDialogs.h"
#include "settings/DialogFrame.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// The libraries the reader and the companion link, with the licence each is used under.
const char *const kLibraries = "Qt %1 — LGPL-3.0\n"
                               "ICU — Unicode License (ICU)\n"
                               "OpenSSL 3 — Apache-2.0\n"
                               "OpenCC — Apache-2.0\n"
                               "libjpeg-turbo — IJG, BSD-3-Clause\n"
                               "libpng — libpng License\n"
                               "giflib — MIT\n"
                               "libimagequant — GPL-3.0-or-later\n"
                               "AR PL UMing 字体 — Arphic Public License";
} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    auto *column = new QVBoxLayout(this);
    // The version macro has to be a string literal, as the compiler joins it to the text before
    // it.
    auto *version = new QLabel(QStringLiteral("Pagelark V" PAGELARK_VERSION_TEXT), this);
    version->setObjectName(QStringLiteral("AboutVersion"));
    QFont big = version->font();
    // pixelSize() is -1 for a font set in points, and that case takes 18 pixels; otherwise the
    // size grows by half in whole numbers, 12 giving 18 and 13 giving 19.
    big.setPixelSize(big.pixelSize() > 0 ? big.pixelSize() * 3 / 2 : 18);
    big.setBold(true);
    version->setFont(big);
    column->addWidget(version);
    auto *what = new QLabel(QStringLiteral("长篇 TXT 小说阅读器"), this);
    column->addWidget(what);

    column->addWidget(new QLabel(QStringLiteral("使用的库及其许可证："), this));
    auto *libraries = new QTextBrowser(this);
    libraries->setObjectName(QStringLiteral("AboutLibraries"));
    libraries->setPlainText(QString::fromUtf8(kLibraries).arg(QString::fromLatin1(qVersion())));
    column->addWidget(libraries, 1);

    column->addWidget(new QLabel(QStringLiteral("书签、历史记录和设置保存在："), this));
    auto *folder = new QLabel(QDir::toNativeSeparators(AppPaths::appPath()), this);
    folder->setObjectName(QStringLiteral("AboutAppPath"));
    // Plain text shows a folder name with markup characters as it is.
    folder->setTextFormat(Qt::PlainText);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    column->addWidget(folder);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box emits rejected for it, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    DialogFrame::prepare(*this, QStringLiteral("关于 Pagelark"));
    resize(420, 360);
}

void AboutDialog::run(QWidget *parent)
{
    AboutDialog dialog(parent);
    ModalDialogs::exec(dialog);
}
