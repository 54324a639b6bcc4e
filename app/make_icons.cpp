#include "platform/IconFactory.h"

#include <QDir>
#include <QGuiApplication>

// Renders the application icon in the hicolor sizes into the folder given as the argument.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = out + QStringLiteral("/%1x%1/apps").arg(size);
        QDir().mkpath(dir);
        if (!IconFactory::pixmap(IconFactory::Glyph::AppIcon, size).save(dir + QStringLiteral("/pagelark.png")))
            return 1;
    }
    return 0;
}
