#pragma once

#include "export/PictureFormat.h"

#include <QString>

class QImage;
class QIODevice;

// Writes a page picture: JPEG at quality 60 (libjpeg), PNG (libpng) in the smallest form that keeps
// every pixel (8-bit grey, a palette of at most 256 colours, else 24-bit RGB), GIF with a palette of
// at most 256 colours made by libimagequant (giflib), BMP 24 bits uncompressed by hand.
// Failures come back as text; no exception and no library long jump leaves these functions.
namespace PictureWriter {

constexpr int kJpegQuality = 60;

// Encodes image into device. Empty on success, otherwise the reason.
QString encode(const QImage &image, PictureFormat format, QIODevice &device);

// Writes the picture to a temporary file beside path and renames it over path, so a failed
// write never leaves a truncated picture under path and an existing picture is replaced only
// by a complete one. Empty on success, otherwise a message naming the file and the reason.
QString save(const QImage &image, PictureFormat format, const QString &path);

} // namespace PictureWriter
