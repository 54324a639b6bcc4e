#include "settings/DialogFrame.h"

#include "platform/FontSupport.h"

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace DialogFrame {

void prepare(QDialog &dialog, const QString &caption, QSize clientSize)
{
    dialog.setWindowTitle(caption);
    // Only the close box: no minimise, maximise or context help.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(FontSupport::pointsToPixels(9));
    dialog.setFont(font);
    if (clientSize.isEmpty())
        return;
    dialog.setFixedSize(clientSize);
    // Centred on the screen rather than over the owner; moving marks the position as chosen,
    // so QDialog does not place it again when it shows.
    const QWidget *owner = dialog.parentWidget();
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        dialog.move(area.center() - QPoint(clientSize.width() / 2, clientSize.height() / 2));
    }
}

QPushButton *button(QDialog &dialog, const char *objectName, const QString &text, const QRect &geometry,
                    ButtonRole role)
{
    auto *b = new QPushButton(text, &dialog);
    b->setObjectName(QLatin1String(objectName));
    b->setGeometry(geometry);
    // Qt makes every dialog button auto-default; only the one default button may take Enter.
    b->setAutoDefault(false);
    switch (role) {
    case ButtonRole::Default:
        b->setDefault(true);
        QObject::connect(b, &QPushButton::clicked, &dialog, &QDialog::accept);
        break;
    case ButtonRole::Cancel:
        QObject::connect(b, &QPushButton::clicked, &dialog, &QDialog::reject);
        break;
    case ButtonRole::Plain:
        break;
    }
    return b;
}

} // namespace DialogFrame
