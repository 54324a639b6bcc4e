#include "settings/PageSheet.h"

#include "platform/AppPaths.h"
#include "platform/WholeFile.h"
#include "settings/TextFont.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

// A Windows bitmap only, as the picture folder and the mark are defined to hold.
QImage bitmapOf(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

} // namespace

namespace PageResources {

QImage readBitmap(const QString &path)
{
    // Read as every kept file is: a FIFO or another user's link at the name cannot hold or fool it.
    WholeFile::ReadResult file = WholeFile::read(path);
    return file.status == WholeFile::ReadStatus::Read ? bitmapOf(std::move(file.bytes)) : QImage();
}

QSize sheetSize(const TextFont &font, int lineSpacing)
{
    return QSize(font.TextWidth + 120, 40 * font.TextHeight + 39 * lineSpacing + 184);
}

int measurePageNoWidth()
{
    return FontMeasure::measure(QStringLiteral("宋体"), 9, QStringLiteral("第 00 页")).width();
}

void drawFramedSheet(QPainter &painter, QSize size, const QBrush &fill)
{
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(QRect(0, 0, w, h), fill);
    for (const QRect &edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        painter.fillRect(edge, Qt::black);
}

QImage loadMarkBitmap()
{
    WholeFile::ReadResult file = WholeFile::read(AppPaths::markBitmapFile());
    if (file.status == WholeFile::ReadStatus::Missing) {
        QImage blank(48, 48, QImage::Format_ARGB32);
        blank.fill(qRgba(255, 255, 255, 0));
        return blank;
    }
    const QImage loaded = file.status == WholeFile::ReadStatus::Read ? bitmapOf(std::move(file.bytes)) : QImage();
    if (loaded.isNull())
        return QImage();
    QImage mark = loaded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mark.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(mark.scanLine(y));
        for (int x = 0; x < mark.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                row[x] = qRgba(255, 255, 255, 0);
        }
    }
    return mark;
}

} // namespace PageResources

bool loadPagePicture(const QString &fileName, QImage &bitmap)
{
    const QString path = AppPaths::pagePicFolder() + fileName;
    if (fileName.isEmpty())
        return false;
    QImage loaded = PageResources::readBitmap(path);
    if (loaded.isNull())
        return false;
    bitmap = loaded.convertToFormat(QImage::Format_RGB32);
    return true;
}

void buildPageBitmap(PageSheet &msg, const TextFont &font, bool reload)
{
    if (!msg.UseBg)
        return;
    if (reload) {
        msg.UseBg = loadPagePicture(msg.BgFile, msg.BgBitmap);
        if (!msg.UseBg)
            return;
    }
    const QSize size = PageResources::sheetSize(font, msg.LineSpacing);
    if (size.isEmpty() || msg.BgBitmap.isNull()) {
        msg.PageBitmap = QImage();
        return;
    }
    msg.PageBitmap = QImage(size, QImage::Format_RGB32);
    if (msg.PageBitmap.isNull())
        return; // too large to allocate; pages fall back to the plain sheet
    QPainter p(&msg.PageBitmap);
    // The brush pattern starts at the top-left corner, so the picture repeats from there.
    PageResources::drawFramedSheet(p, size, QBrush(msg.BgBitmap));
}
