#include "platform/FontSupport.h"
#include "reader/TFrmPagelark.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FontSupport::registerSongSubstitutes();

    // Standard buttons in Chinese (确定, 取消, 是, 否), whatever the user's locale.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    TFrmPagelark window;
    window.showMaximized();
    return QApplication::exec();
}
