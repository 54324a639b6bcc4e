/*
 * Checks PictureWriter by decoding what it writes and by reading the raw bytes of its JPEG, GIF,
 * PNG and BMP output. encode writes to a device and save to a path; both return an empty string on
 * success and a reason otherwise. The helpers draw test images, take the file structures apart and
 * imitate a full disk, and the tests compare pixels, headers, tables and folder contents with
 * them. A failed save has to leave an earlier picture as it was and no extra file beside it.
 */
#include "TestFiles.h"
#include "export/PictureWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace {

// Something like a page: paper colour, a frame, two rules, smoothed text, a dark block.
QImage pageLikeImage(int w = 361, int h = 503)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(226, 240, 246));
    QPainter p(&image);
    p.setPen(QColor(96, 96, 96));
    // A rectangle drawn with a one-pixel pen reaches one pixel past its width and height, so w - 1
    // and h - 1 put the frame on the last column and row.
    p.drawRect(0, 0, w - 1, h - 1);
    p.drawLine(20, 40, w - 20, 40);
    p.drawLine(20, h - 40, w - 20, h - 40);
    p.setPen(Qt::black);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    p.setFont(font);
    for (int line = 0; line < 20; ++line)
        p.drawText(24, 70 + line * 18, QStringLiteral("第%1行　宝玉笑道：头发乱了。Text").arg(line));
    // Drawn last, so that no text lies on it. Its centre is (w / 2, h - 90), the pixel whose
    // colour is checked in every format, so the two places have to change together.
    p.fillRect(w / 2 - 40, h - 120, 80, 60, QColor(200, 40, 30));
    return image;
}

QImage noiseImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same noise in each run. Noise hardly compresses and has nearly as
    // many colours as pixels, which the palette and full-device tests rely on.
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// Mean of |a - b| over every channel of every pixel; the images must have the same size.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    // Goes row by row because QImage pads each line to a multiple of four bytes: 361 pixels use
    // 1083 bytes, but the line takes 1084.
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}

QImage readBack(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    // Holds the reader to the named format; otherwise a file written in the wrong format could
    // still be recognised by its content and pass.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

// Reads a little-endian number of up to four bytes, starting from its last byte: C8 00 gives
// 0x00C8, which is 200. The cast to quint8 keeps bytes from 0x80 up from turning negative.
quint32 le(const QByteArray &bytes, int at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

// The 8-bit quantisation tables of a baseline JPEG, by table number, in file (zigzag) order.
std::map<int, std::array<int, 64>> jpegTables(const QByteArray &jpeg)
{
    std::map<int, std::array<int, 64>> tables;
    int at = 2; // after SOI
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const int marker = quint8(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the two of the marker, so
        // the next segment starts 2 + length further on.
        const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
        if (marker == 0xDA)
            break; // start of scan: the tables come before it
        if (marker == 0xDB) {
            // One segment may hold several tables, each an id byte followed by 64 values, hence
            // the step of 65. With two tables the length is 2 + 130 = 132.
            for (int p = at + 4; p < at + 2 + length; p += 65) {
                std::array<int, 64> t{};
                for (int i = 0; i < 64; ++i)
                    t[i] = quint8(jpeg[p + 1 + i]);
                // The low half of the id byte is the table number; the high half tells the
                // precision, which is 0 for 8-bit values.
                tables[quint8(jpeg[p]) & 0x0F] = t;
            }
        }
        at += 2 + length;
    }
    return tables;
}

// libjpeg's scaling of the standard tables (ITU T.81 Annex K) for a quality, in zigzag order.
std::array<int, 64> scaledStandardTable(const int (&natural)[64], int quality)
{
    // Entry i is the row-by-row position of the value that comes i-th in the file: entry 2 is 8,
    // the first value of the second row. Without this reordering the tables could not be compared
    // with those from jpegTables.
    static const int zigzagToNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // The scale is a percentage. Quality 60 gives 200 - 120 = 80, so 16 becomes (16 * 80 + 50) /
    // 100 = 13, where the 50 rounds to the nearest whole number. Quality has to be at least 1,
    // because 0 would divide by zero.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    // The clamp keeps each value from 1 to 255: a divisor must not be 0 and has to fit in one
    // byte.
    std::array<int, 64> out{};
    for (int i = 0; i < 64; ++i)
        out[i] = std::clamp((natural[zigzagToNatural[i]] * scale + 50) / 100, 1, 255);
    return out;
}

// Written row by row, eight values to a row, and not in file order; scaledStandardTable does the
// reordering.
const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
                              99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Takes `room` bytes, then fails the way a full disk does.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room)
    {
        // Opened at once, so that a new device can be handed straight to encode.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // What was accepted before the failure, for comparison with a complete encoding.
    QByteArray data;

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        // A block that does not fit is refused whole, with no short write. With room for 10 bytes
        // and two writes of 8, the first is kept, the second fails and data stays at 8 bytes.
        if (data.size() + size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        data.append(bytes, size);
        return size;
    }

private:
    qint64 m_room;
};

// Hidden files are listed too, so that a temporary file with a leading dot would be noticed.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct FormatCase
{
    PictureFormat format;
    const char *name;
};
// The tests that loop over the formats take them from here. A new format also needs a tolerance in
// the read-back test, where at() throws for a missing key, and a higher file count there.
const FormatCase kFormats[] = {{PictureFormat::Jpeg, "jpeg"},
                               {PictureFormat::Gif, "gif"},
                               {PictureFormat::Png, "png"},
                               {PictureFormat::Bmp, "bmp"}};

} // namespace

TEST(PictureWriter, EveryFormatReadsBackCloseToTheSource)
{
    QTemporaryDir dir;
    const QImage source = pageLikeImage();
    // The limits are mean differences per channel on the scale of 0 to 255. PNG and BMP are
    // lossless, so a single changed value is already too much.
    const std::map<PictureFormat, double> tolerance = {
        {PictureFormat::Jpeg, 8.0}, {PictureFormat::Gif, 2.0}, {PictureFormat::Png, 0.0}, {PictureFormat::Bmp, 0.0}};
    for (const FormatCase &c : kFormats) {
        const QString path = dir.filePath(QStringLiteral("page.") + QLatin1StringView(c.name));
        ASSERT_EQ(PictureWriter::save(source, c.format, path), QString()) << c.name;
        // Without a reader for the format readBack would return an empty image, and the failure
        // would look like a fault of the writer.
        ASSERT_TRUE(QImageReader::supportedImageFormats().contains(c.name)) << c.name;
        const QImage back = readBack(path, c.name);
        // meanDifference walks both images by the size of the first, so unequal sizes have to end
        // the test before it is called.
        ASSERT_EQ(back.size(), source.size()) << c.name;
        EXPECT_LE(meanDifference(back, source), tolerance.at(c.format)) << c.name;
        // The red block, away from edges, within a few levels in every format.
        const QColor block = back.pixelColor(source.width() / 2, source.height() - 90);
        EXPECT_NEAR(block.red(), 200, 6) << c.name;
        EXPECT_NEAR(block.green(), 40, 6) << c.name;
        EXPECT_NEAR(block.blue(), 30, 6) << c.name;
    }
    EXPECT_EQ(filesIn(dir).size(), 4); // no temporary files left behind
}

TEST(PictureWriter, JpegUsesTheQualitySixtyTables)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_EQ(PictureWriter::encode(pageLikeImage(), PictureFormat::Jpeg, buffer), QString());
    const QByteArray jpeg = buffer.data();
    ASSERT_EQ(jpeg.left(2), QByteArray("\xFF\xD8"));
    const auto tables = jpegTables(jpeg);
    // Table 0 serves brightness and table 1 colour, and each is compared with its own standard
    // table.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables.at(0), scaledStandardTable(kLuminance, 60));
    EXPECT_EQ(tables.at(1), scaledStandardTable(kChrominance, 60));
    // At quality 75 the scale is 50, and the first value would be 8 instead of 13.
    EXPECT_NE(tables.at(0), scaledStandardTable(kLuminance, 75)); // the library default is not what we get
    EXPECT_EQ(tables.at(0)[0], 13);                               // 16 * 0.8
}

TEST(PictureWriter, GifHasAtMost256Colours)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.gif"));
    const QImage source = noiseImage(200, 150); // 30,000 colours to reduce
    ASSERT_EQ(PictureWriter::save(source, PictureFormat::Gif, path), QString());
    const QByteArray gif = TestFiles::read(path);
    // Compares the signature "GIF" only: the three version bytes come from the file itself, so
    // either version is accepted.
    ASSERT_EQ(gif.left(6), QByteArray("GIF89a").left(3) + gif.mid(3, 3));
    EXPECT_EQ(le(gif, 6, 2), 200u);
    EXPECT_EQ(le(gif, 8, 2), 150u);
    // Bit 7 tells whether there is a global table. The low three bits n give its size as 2 << n
    // entries, so 7 means 256.
    const quint8 packed = quint8(gif[10]);
    ASSERT_TRUE(packed & 0x80);           // a global colour table
    EXPECT_LE(2 << (packed & 0x07), 256); // of at most 256 entries
    const QImage back = readBack(path, "gif").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), source.size());
    // Counts the colours that the decoded pixels really use, which can be fewer than the table has
    // entries.
    QSet<QRgb> colours;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            colours.insert(back.pixel(x, y));
    EXPECT_LE(colours.size(), 256);
    EXPECT_GT(colours.size(), 64); // a real palette, not a handful of colours
}

TEST(PictureWriter, BmpIsUncompressed24BitsWithExactPixels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.bmp"));
    const QImage source = noiseImage(37, 11); // 111 bytes a row: one byte of padding
    ASSERT_EQ(PictureWriter::save(source, PictureFormat::Bmp, path), QString());
    const QByteArray bmp = TestFiles::read(path);
    const quint32 rowSize = 112;
    // The two headers take 14 + 40 = 54 bytes and the padded rows 112 * 11 = 1232, which makes
    // 1286 in all.
    ASSERT_EQ(bmp.size(), qsizetype(54 + rowSize * 11));
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(le(bmp, 2, 4), quint32(bmp.size()));
    // The pixels start right behind the headers, since 24-bit pixels need no colour table.
    EXPECT_EQ(le(bmp, 10, 4), 54u);
    EXPECT_EQ(le(bmp, 14, 4), 40u);
    EXPECT_EQ(le(bmp, 18, 4), 37u);
    EXPECT_EQ(le(bmp, 22, 4), 11u); // positive: bottom-up
    EXPECT_EQ(le(bmp, 28, 2), 24u);
    EXPECT_EQ(le(bmp, 30, 4), 0u); // BI_RGB
    // The stored image size counts the padding byte of each row as well.
    EXPECT_EQ(le(bmp, 34, 4), rowSize * 11);
    // The first stored row is the bottom one, blue first.
    const QRgb bottomLeft = source.pixel(0, 10);
    EXPECT_EQ(quint8(bmp[54]), qBlue(bottomLeft));
    EXPECT_EQ(quint8(bmp[55]), qGreen(bottomLeft));
    EXPECT_EQ(quint8(bmp[56]), qRed(bottomLeft));
    const QImage back = readBack(path, "bmp").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, source.convertToFormat(QImage::Format_RGB32));
}

// The chunks of a PNG file by type (the data of the last of each type); empty when not a PNG.
std::map<QByteArray, QByteArray> pngChunks(const QByteArray &png)
{
    std::map<QByteArray, QByteArray> chunks;
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return chunks;
    // A chunk is a four-byte length, a four-byte type, the data and a four-byte checksum, which is
    // not verified here. The length counts the data alone: IHDR with its 13 bytes moves the
    // position by 25, from 8 to 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = (qsizetype(quint8(png[at])) << 24) | (quint8(png[at + 1]) << 16) |
                                 (quint8(png[at + 2]) << 8) | quint8(png[at + 3]);
        chunks[png.mid(at + 4, 4)] = png.mid(at + 8, length);
        at += 12 + length;
    }
    return chunks;
}

// Converting first makes grey, palette and RGB images comparable. The alpha in each value is then
// opaque, so it cannot split one colour into two.
QSet<QRgb> coloursOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours;
}

// The page drawn in grey only: smoothed text keeps its 256 levels, every pixel has r == g == b.
QImage greyPage()
{
    // The first conversion drops the colour; the second returns to 32-bit pixels, which
    // fewColourPage edits in place as QRgb.
    return pageLikeImage().convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

// A grey page with 32 levels, a red bookmark glyph and blue text drawn unsmoothed: a few colours.
QImage fewColourPage()
{
    QImage image = greyPage();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Clearing the low three bits leaves multiples of 8 from 0 to 248, which are 32
            // levels. Red alone is enough to read, because the three channels are equal.
            const int v = qRed(row[x]) & 0xF8;
            row[x] = qRgb(v, v, v);
        }
    }
    QPainter p(&image);
    // Smoothed edges would mix the glyph with the greys below it and could push the page past 256
    // colours; the text below avoids smoothing for the same reason.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(QColor(210, 30, 40));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({QPoint(300, 10), QPoint(330, 10), QPoint(330, 60), QPoint(315, 48), QPoint(300, 60)}));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(QColor(20, 60, 200));
    p.drawText(24, 480, QStringLiteral("书签　第三回"));
    return image;
}

// A smooth two-way gradient, like a photograph behind the text: thousands of colours.
QImage photoLikePage()
{
    QImage image(300, 200, QImage::Format_RGB32);
    // Red follows x and green follows y, reaching 255 in the last column and row, so their pairs
    // alone are far more than a palette can hold.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x + y) % 256));
    return image;
}

// A row of n different colours, none of them grey.
QImage distinctColours(int n)
{
    QImage image(n, 3, QImage::Format_RGB32);
    // The column number is split between red and green, so no two columns are alike: column 0 is
    // (0, 10, 200) and column 256 is (0, 11, 200).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < n; ++x)
            image.setPixel(x, y, qRgb(x % 256, 10 + x / 256, 200));
    return image;
}

TEST(PictureWriter, PngTakesTheSmallestColourTypeThatKeepsEveryPixel)
{
    struct Case
    {
        const char *name;
        QImage image;
        int colourType; // 0 grey, 3 palette, 2 RGB
    };
    // Grey comes before a palette: a page of a single grey shade would fit a palette of one entry,
    // yet has to be type 0. The 256 and 257 colour rows lie on either side of what a one-byte
    // index can address.
    const Case cases[] = {
        {"grey page", greyPage(), 0},
        {"white page", distinctColours(1).convertToFormat(QImage::Format_Grayscale8), 0},
        {"few colours", fewColourPage(), 3},
        {"256 colours", distinctColours(256), 3},
        {"257 colours", distinctColours(257), 2},
        {"photo-like", photoLikePage(), 2},
    };
    // The few-colour page holds the glyph's red and the text's blue beside its greys.
    const QSet<QRgb> few = coloursOf(cases[2].image);
    // If the glyph or the text had left no pixel, this page would not test a palette that mixes
    // greys with colours.
    ASSERT_TRUE(few.contains(qRgb(210, 30, 40)) && few.contains(qRgb(20, 60, 200)));
    for (const Case &c : cases) {
        const QSet<QRgb> colours = coloursOf(c.image);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_EQ(PictureWriter::encode(c.image, PictureFormat::Png, buffer), QString()) << c.name;
        const auto chunks = pngChunks(buffer.data());
        ASSERT_EQ(chunks.count("IHDR"), 1u) << c.name;
        // The header starts with width and height at four bytes each, which puts the bit depth at
        // offset 8 and the colour type at offset 9.
        const QByteArray header = chunks.at("IHDR");
        EXPECT_EQ(quint8(header[8]), 8) << c.name; // bits per sample (or per index)
        EXPECT_EQ(quint8(header[9]), c.colourType) << c.name << " with " << colours.size() << " colours";
        // A palette entry takes three bytes, so the size shows that the palette holds just the
        // colours in use: 256 of them make 768 bytes.
        if (c.colourType == 3)
            EXPECT_EQ(chunks.count("PLTE") ? chunks.at("PLTE").size() : 0, 3 * colours.size()) << c.name;
        else
            EXPECT_EQ(chunks.count("PLTE"), 0u) << c.name;

        // Every pixel as it was.
        QImage back = QImage::fromData(buffer.data(), "png");
        ASSERT_EQ(back.size(), c.image.size()) << c.name;
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), c.image.convertToFormat(QImage::Format_RGB32)) << c.name;
    }
}

TEST(PictureWriter, SavingAgainReplacesThePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("story_第1页.png"));
    // The two pictures differ in size as well as colour, so anything left of the first would show.
    QImage first(40, 30, QImage::Format_RGB32);
    first.fill(Qt::red);
    QImage second(50, 20, QImage::Format_RGB32);
    second.fill(Qt::blue);
    ASSERT_EQ(PictureWriter::save(first, PictureFormat::Png, path), QString());
    ASSERT_EQ(PictureWriter::save(second, PictureFormat::Png, path), QString());
    const QImage back = readBack(path, "png");
    EXPECT_EQ(back.size(), QSize(50, 20));
    EXPECT_EQ(back.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("story_第1页.png")});
}

TEST(PictureWriter, AFullDeviceGivesItsReasonInEveryFormat)
{
    // Large enough that JPEG fills its 64 KiB output buffer more than once.
    const QImage noise = noiseImage(400, 400);
    const QImage small = noiseImage(120, 120); // colour reduction of noise is slow
    for (const FormatCase &c : kFormats) {
        const QImage &image = c.format == PictureFormat::Gif ? small : noise;
        // A complete encoding into memory gives the exact size to work from and the bytes that the
        // later attempts are compared with.
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        ASSERT_EQ(PictureWriter::encode(image, c.format, whole), QString()) << c.name;
        const qint64 size = whole.data().size();
        // The limits run from failing at the first byte to failing at the last. size - 1 catches
        // an error that appears only when the final bytes are written, after most of the encoder's
        // work is done.
        for (qint64 room : {qint64(0), qint64(10), size / 2, size - 1}) {
            FullDevice device(room);
            const QString error = PictureWriter::encode(image, c.format, device);
            // encode passes on the device's own reason as it is; the sentence with the path is
            // added by save.
            EXPECT_EQ(error, QStringLiteral("No space left on device")) << c.name << " room " << room;
            // What got through has to be the beginning of the normal output, with nothing skipped
            // or written after the failure.
            EXPECT_EQ(device.data, whole.data().left(device.data.size())) << c.name;
        }
        // Room for exactly the full size has to be enough, so no byte beyond the finished picture
        // may be written.
        FullDevice enough(size);
        EXPECT_EQ(PictureWriter::encode(image, c.format, enough), QString()) << c.name;
        EXPECT_EQ(enough.data, whole.data()) << c.name;
    }
}

TEST(PictureWriter, AnEncoderErrorKeepsTheEarlierPicture)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
    const QString gif = dir.filePath(QStringLiteral("p.gif"));
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_EQ(PictureWriter::save(small, PictureFormat::Jpeg, jpg), QString());
    ASSERT_EQ(PictureWriter::save(small, PictureFormat::Gif, gif), QString());
    const QByteArray jpgBefore = TestFiles::read(jpg);
    const QByteArray gifBefore = TestFiles::read(gif);

    QImage wide(70000, 1, QImage::Format_RGB32); // beyond JPEG's 65500 and GIF's 65535
    wide.fill(Qt::white);
    const QString jpegError = PictureWriter::save(wide, PictureFormat::Jpeg, jpg);
    EXPECT_TRUE(jpegError.startsWith(QStringLiteral("无法保存图片 ") + jpg)) << jpegError.toStdString();
    // The encoder's own limit has to reach the user in the message, not just the fact that saving
    // failed.
    EXPECT_TRUE(jpegError.contains(QStringLiteral("65500"))) << jpegError.toStdString();
    const QString gifError = PictureWriter::save(wide, PictureFormat::Gif, gif);
    EXPECT_TRUE(gifError.contains(QStringLiteral("65535"))) << gifError.toStdString();
    // The files still hold the first pictures byte for byte, so a failed encoding must not have
    // opened them for overwriting.
    EXPECT_EQ(TestFiles::read(jpg), jpgBefore);
    EXPECT_EQ(TestFiles::read(gif), gifBefore);
    EXPECT_EQ(filesIn(dir).size(), 2);
    // An empty image is refused with a message, and the count below shows that no file was made
    // for it.
    EXPECT_FALSE(PictureWriter::save(QImage(), PictureFormat::Png, dir.filePath(QStringLiteral("n.png"))).isEmpty());
    EXPECT_EQ(filesIn(dir).size(), 2);
}

TEST(PictureWriter, UnwritablePlacesGiveAClearMessage)
{
    QTemporaryDir dir;
    const QString regular = TestFiles::write(dir, QStringLiteral("book.txt"), "text");
    const QImage image = pageLikeImage(60, 40);
    // A regular file stands where the folder should be, so saving fails for every user, even one
    // whom file permissions would not stop.
    const QString throughFile = regular + QStringLiteral("/story_第1页.png");
    const QString error = PictureWriter::save(image, PictureFormat::Png, throughFile);
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法保存图片 ") + throughFile)) << error.toStdString();
    // Longer than the opening words, the path and a line break together, so a reason has to follow
    // them.
    EXPECT_GT(error.size(), QString(QStringLiteral("无法保存图片 ") + throughFile + u'\n').size());

    // Over 300 bytes in one name is more than the 255 that common Linux file systems allow.
    const QString overlong = dir.filePath(QString(300, u'a') + QStringLiteral("_第1页.png"));
    for (const FormatCase &c : kFormats) {
        const QString e = PictureWriter::save(image, c.format, overlong);
        EXPECT_TRUE(e.contains(QStringLiteral("File name too long"), Qt::CaseInsensitive)) << e.toStdString();
    }
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("book.txt")});
    EXPECT_EQ(TestFiles::read(regular), QByteArray("text"));
}
