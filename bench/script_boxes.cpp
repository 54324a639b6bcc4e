// Counts the boxes a book would show once turned Traditional: characters neither the Song face
// drawing the pages nor a fallback face of the system has. Books are UTF-8 (the corpus); --as-is
// counts the book's own characters without converting it. Characters the Song face lacks but a
// fallback face draws are listed apart, with the face.
//   pagelark_script_boxes [--as-is] BOOK...
#include "platform/BookTextCodec.h"
#include "platform/FontSupport.h"
#include "script/ScriptConverter.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMap>
#include <QRawFont>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FontSupport::registerSongSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(FontSupport::pointsToPixels(11));
    const QRawFont face = QRawFont::fromFont(font);
    std::printf("face: %s\n", qPrintable(face.familyName()));

    bool asIs = false;
    qint64 total = 0;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (arg == u"--as-is") {
            asIs = true;
            continue;
        }
        QFile file(arg);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(arg), qPrintable(file.errorString()));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        const QString text = asIs ? QString::fromUtf8(bytes)
                                  : BookText::toUnicode(ScriptConverter::toTraditional(BookText::fromUtf8(bytes)));
        QMap<char32_t, int> missing;
        for (const uint c : text.toUcs4()) {
            if (c > 0x20 && !face.supportsCharacter(char32_t(c)))
                ++missing[char32_t(c)];
        }
        qint64 boxes = 0;
        QString which;
        QString fallback;
        for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
            const char32_t c = it.key();
            const QString entry = QString::fromUcs4(&c, 1) +
                                  QStringLiteral(" U+%1 x%2").arg(uint(c), 4, 16, QLatin1Char('0')).arg(it.value());
            const QString drawer = FontSupport::drawingFamily(font, c);
            if (drawer.isEmpty()) {
                boxes += it.value();
                which += entry + QStringLiteral("; ");
            } else {
                fallback += entry + QStringLiteral(" by ") + drawer + QStringLiteral("; ");
            }
        }
        std::printf("%s: %lld boxes  %s\n", qPrintable(arg), boxes, qPrintable(which));
        if (!fallback.isEmpty())
            std::printf("  drawn by a fallback face: %s\n", qPrintable(fallback));
        total += boxes;
    }
    std::printf("total: %lld boxes\n", total);
    return 0;
}
