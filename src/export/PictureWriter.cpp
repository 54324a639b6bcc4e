#include "export/PictureWriter.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>
#include <memory>
#include <png.h>
#include <vector>
#include <zlib.h>

// The library error paths long-jump back to a setjmp point. Between that point and any jump only
// trivially destructible objects live in the jumping frame; results travel through a context
// that lives in the caller's frame.

namespace PictureWriter {
namespace {

constexpr int kGifMaxSide = 65535; // the GIF screen size fields are 16 bits

struct Sink
{
    QIODevice *device = nullptr;
    QString error;

    // After the first failure nothing more is written: a later, smaller write that fits would
    // leave a gap in the file.
    bool put(const void *data, qint64 size)
    {
        if (!error.isEmpty())
            return false;
        if (device->write(static_cast<const char *>(data), size) == size)
            return true;
        if (error.isEmpty())
            error = device->errorString().isEmpty() ? QStringLiteral("写入失败") : device->errorString();
        return false;
    }
};

// ---- JPEG ----

struct JpegError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegDestination
{
    jpeg_destination_mgr pub;
    Sink *sink;
    JOCTET buffer[64 * 1024];
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr) {}

void jpegInitDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
}

[[noreturn]] void jpegWriteFailed(j_compress_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    err->message[0] = '\0'; // the sink holds the reason
    std::longjmp(err->jump, 1);
}

boolean jpegEmptyBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    if (!dest->sink->put(dest->buffer, sizeof dest->buffer))
        jpegWriteFailed(cinfo);
    jpegInitDestination(cinfo);
    return TRUE;
}

void jpegTermDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    const qint64 used = qint64(sizeof dest->buffer - dest->pub.free_in_buffer);
    if (used > 0 && !dest->sink->put(dest->buffer, used))
        jpegWriteFailed(cinfo);
}

// rgb is Format_RGB888. Gives false with the reason in err->message or in the sink.
bool writeJpeg(const QImage &rgb, Sink &sink, JpegError &err, JpegDestination &dest)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo); // so a failing create leaves nothing for destroy to free
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegSilence;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.sink = &sink;
    dest.pub.init_destination = jpegInitDestination;
    dest.pub.empty_output_buffer = jpegEmptyBuffer;
    dest.pub.term_destination = jpegTermDestination;
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

QString encodeJpeg(const QImage &rgb, Sink &sink)
{
    // Kept out of the jumping frame: the 64 KiB buffer and the message.
    auto err = std::make_unique<JpegError>();
    auto dest = std::make_unique<JpegDestination>();
    if (writeJpeg(rgb, sink, *err, *dest))
        return {};
    if (!sink.error.isEmpty())
        return sink.error;
    return QString::fromLocal8Bit(err->message);
}

// ---- PNG ----

struct PngContext
{
    Sink *sink;
    char message[256];
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto *ctx = static_cast<PngContext *>(png_get_error_ptr(png));
    if (ctx->message[0] == '\0')
        std::snprintf(ctx->message, sizeof ctx->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto *ctx = static_cast<PngContext *>(png_get_io_ptr(png));
    if (!ctx->sink->put(data, qint64(size)))
        png_error(png, "write failed");
}

void pngFlush(png_structp) {}

// The smallest PNG colour type that holds every pixel exactly: 8-bit grey when each pixel has
// equal red, green and blue, a palette of at most 256 colours, else 24-bit RGB. A page is mostly
// paper and smoothed text, so grey or a palette takes a third of the RGB bytes.
struct PngPixels
{
    int colorType = PNG_COLOR_TYPE_RGB;
    std::vector<png_color> palette; // sorted by value, so the indices follow the colours
    QImage rows;                    // a byte a pixel (grey or palette index) in a Grayscale8 image, or RGB888
};

PngPixels pngPixels(const QImage &rgb)
{
    const int w = rgb.width();
    const int h = rgb.height();
    bool grey = true;
    // Up to 257 colours seen, in a small open-addressed table (0xFFFFFFFF marks a free slot).
    constexpr quint32 kFree = 0xFFFFFFFFu;
    constexpr int kTableSize = 1024;
    std::vector<quint32> table(kTableSize, kFree);
    int colours = 0;
    const auto insert = [&](quint32 c) {
        quint32 i = (c * 2654435761u) >> 22;
        while (table[i] != kFree && table[i] != c)
            i = (i + 1) & (kTableSize - 1);
        if (table[i] == kFree) {
            table[i] = c;
            ++colours;
        }
    };
    for (int y = 0; y < h && (grey || colours <= 256); ++y) {
        const uchar *p = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            grey = grey && p[0] == p[1] && p[1] == p[2];
            if (colours <= 256)
                insert(quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2]);
            if (!grey && colours > 256)
                break;
        }
    }
    PngPixels out;
    if (grey) {
        out.colorType = PNG_COLOR_TYPE_GRAY;
        out.rows = QImage(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const uchar *p = rgb.constScanLine(y);
            uchar *q = out.rows.scanLine(y);
            for (int x = 0; x < w; ++x)
                q[x] = p[3 * x];
        }
        return out;
    }
    if (colours > 256) {
        out.rows = rgb;
        return out;
    }
    std::vector<quint32> used;
    for (const quint32 c : table)
        if (c != kFree)
            used.push_back(c);
    std::sort(used.begin(), used.end());
    std::vector<quint8> indexOfEntry(kTableSize, 0);
    for (int i = 0; i < kTableSize; ++i)
        if (table[i] != kFree)
            indexOfEntry[i] = quint8(std::lower_bound(used.begin(), used.end(), table[i]) - used.begin());
    out.colorType = PNG_COLOR_TYPE_PALETTE;
    for (const quint32 c : used)
        out.palette.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    out.rows = QImage(w, h, QImage::Format_Grayscale8); // one byte a pixel: the palette index
    for (int y = 0; y < h; ++y) {
        const uchar *p = rgb.constScanLine(y);
        uchar *q = out.rows.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const quint32 c = quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
            quint32 i = (c * 2654435761u) >> 22;
            while (table[i] != c)
                i = (i + 1) & (kTableSize - 1);
            q[x] = indexOfEntry[i];
        }
    }
    return out;
}

bool writePng(const PngPixels &pixels, PngContext &ctx)
{
    const QImage &rows = pixels.rows;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, pngError, pngWarning);
    if (!png) {
        std::snprintf(ctx.message, sizeof ctx.message, "%s", "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(ctx.message, sizeof ctx.message, "%s", "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &ctx, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8, pixels.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (pixels.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, pixels.palette.data(), int(pixels.palette.size()));
    // Text on paper: rows left unfiltered and zlib's filtered-data strategy come out smallest (a
    // novel's pages took 14 % fewer bytes than with the adaptive filters); a photo-like RGB page
    // keeps libpng's adaptive choice.
    if (pixels.colorType != PNG_COLOR_TYPE_RGB) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_strategy(png, Z_FILTERED);
    }
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

QString encodePng(const QImage &rgb, Sink &sink)
{
    const PngPixels pixels = pngPixels(rgb);
    PngContext ctx{&sink, {}};
    if (writePng(pixels, ctx))
        return {};
    return sink.error.isEmpty() ? QString::fromLocal8Bit(ctx.message) : sink.error;
}

// ---- GIF ----

int gifWrite(GifFileType *gif, const GifByteType *data, int size)
{
    auto *sink = static_cast<Sink *>(gif->UserData);
    return sink->put(data, size) ? size : 0;
}

struct Quantized
{
    liq_attr *attr = nullptr;
    liq_image *image = nullptr;
    liq_result *result = nullptr;
    ~Quantized()
    {
        if (result)
            liq_result_destroy(result);
        if (image)
            liq_image_destroy(image);
        if (attr)
            liq_attr_destroy(attr);
    }
};

QString encodeGif(const QImage &source, Sink &sink)
{
    if (source.width() > kGifMaxSide || source.height() > kGifMaxSide)
        return QStringLiteral("GIF 图片的宽和高不能超过 %1 像素").arg(kGifMaxSide);
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width();
    const int h = rgba.height();
    QByteArray indices(qsizetype(w) * h, '\0');
    Quantized q;
    q.attr = liq_attr_create();
    if (!q.attr)
        return QStringLiteral("颜色量化失败");
    liq_set_max_colors(q.attr, 256);
    q.image = liq_image_create_rgba(q.attr, rgba.constBits(), w, h, 0);
    if (!q.image || liq_image_quantize(q.image, q.attr, &q.result) != LIQ_OK)
        return QStringLiteral("颜色量化失败");
    liq_set_dithering_level(q.result, 1.0f);
    if (liq_write_remapped_image(q.result, q.image, indices.data(), size_t(indices.size())) != LIQ_OK)
        return QStringLiteral("颜色量化失败");
    const liq_palette *palette = liq_get_palette(q.result);

    int mapSize = 2; // giflib wants a power of two
    while (mapSize < int(palette->count))
        mapSize *= 2;
    ColorMapObject *map = GifMakeMapObject(mapSize, nullptr);
    if (!map)
        return QStringLiteral("颜色量化失败");
    for (unsigned i = 0; i < palette->count; ++i)
        map->Colors[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};

    int code = 0;
    GifFileType *gif = EGifOpen(&sink, gifWrite, &code);
    if (!gif) {
        GifFreeMapObject(map);
        return QString::fromLatin1(GifErrorString(code));
    }
    bool ok = EGifPutScreenDesc(gif, w, h, map->BitsPerPixel, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, reinterpret_cast<GifPixelType *>(indices.data() + qsizetype(y) * w), w) == GIF_OK;
    if (!ok)
        code = gif->Error;
    GifFreeMapObject(map); // the screen descriptor keeps its own copy
    int closeCode = 0;
    if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
        ok = false;
        code = closeCode;
    }
    if (ok)
        return {};
    return sink.error.isEmpty() ? QString::fromLatin1(GifErrorString(code)) : sink.error;
}

// ---- BMP ----

void putLe(uchar *at, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uchar(value >> (8 * i));
}

QString encodeBmp(const QImage &rgb, Sink &sink)
{
    const int w = rgb.width();
    const int h = rgb.height();
    const quint32 rowSize = (quint32(w) * 3 + 3) & ~3u;
    const quint64 imageSize = quint64(rowSize) * quint32(h);
    if (imageSize > 0xFFFFFFFFull - 54)
        return QStringLiteral("图片太大，无法写成 BMP 文件");
    uchar header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    putLe(header + 2, quint32(54 + imageSize), 4); // file size
    putLe(header + 10, 54, 4);                     // offset of the pixels
    putLe(header + 14, 40, 4);                     // BITMAPINFOHEADER
    putLe(header + 18, quint32(w), 4);
    putLe(header + 22, quint32(h), 4); // positive: rows bottom-up
    putLe(header + 26, 1, 2);          // planes
    putLe(header + 28, 24, 2);         // bits per pixel
    putLe(header + 30, 0, 4);          // BI_RGB, uncompressed
    putLe(header + 34, quint32(imageSize), 4);
    if (!sink.put(header, sizeof header))
        return sink.error;
    QByteArray row(rowSize, '\0');
    for (int y = h - 1; y >= 0; --y) {
        const uchar *src = rgb.constScanLine(y);
        auto *out = reinterpret_cast<uchar *>(row.data());
        for (int x = 0; x < w; ++x) {
            out[3 * x] = src[3 * x + 2];
            out[3 * x + 1] = src[3 * x + 1];
            out[3 * x + 2] = src[3 * x];
        }
        if (!sink.put(row.constData(), rowSize))
            return sink.error;
    }
    return {};
}

} // namespace

QString encode(const QImage &image, PictureFormat format, QIODevice &device)
{
    if (image.isNull())
        return QStringLiteral("没有可保存的图像");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Sink sink{&device, {}};
    QString error;
    switch (format) {
    case PictureFormat::Jpeg:
        error = encodeJpeg(rgb, sink);
        break;
    case PictureFormat::Png:
        error = encodePng(rgb, sink);
        break;
    case PictureFormat::Gif:
        error = encodeGif(rgb, sink);
        break;
    case PictureFormat::Bmp:
        error = encodeBmp(rgb, sink);
        break;
    }
    // giflib ignores a failed write of the trailer byte; the sink remembers it.
    return error.isEmpty() ? sink.error : error;
}

QString save(const QImage &image, PictureFormat format, const QString &path)
{
    const auto failure = [&path](const QString &reason) {
        return QStringLiteral("无法保存图片 %1\n%2").arg(path, reason);
    };
    // A page picture is small: it is made whole in memory, then replaces the file in one step.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString reason = encode(image, format, buffer);
    if (!reason.isEmpty())
        return failure(reason);
    QString error;
    if (!AtomicFile::write(path, bytes, &error))
        return failure(error);
    return {};
}

} // namespace PictureWriter
