/*
 * Checks font measuring, page backgrounds and the mark picture, using real image files in a
 * temporary home. The 600 by 15 pixels measured for 宋体 at 11 points carry over into the 720 by
 * 1018 sheet that the background tests rely on. Those tests save pictures under PagePic and pass a
 * PageSheet to buildPageBitmap, which fills in the bitmaps or clears UseBg. TempAppHome has to
 * exist before the picture functions run, since they are given a bare file name or no name at all.
 */
#include "TestFiles.h"
#include "platform/FontSupport.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"

#include <QDir>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// The fields are set before measureLineFont runs, which fills in TextWidth and TextHeight: 40
// ideographs of 15 pixels make the width of 600.
TextFont defaultTextFont()
{
    TextFont f;
    f.Name = QStringLiteral("宋体");
    f.Size = 11;
    f.LineBytes = 80;
    FontMeasure::measureLineFont(f);
    return f;
}

// A picture whose every pixel differs from its neighbours, to see where tiling starts.
QImage pattern(int w, int h)
{
    // Red steps by 30 per column and green by 40 per row, so a colour gives away its position in
    // the tile. The values stay within 255 up to a size of 8 by 6. Blue is fixed at 200, so no
    // pixel can be mistaken for the black frame.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(20 + 30 * x, 40 + 40 * y, 200));
    return img;
}

} // namespace

// Relies on AR PL UMing CN (fonts-arphic-uming) standing in for "宋体".
TEST(FontMeasure, DefaultTextFontMeasures600By15)
{
    ASSERT_TRUE(FontSupport::fontInstalled(QStringLiteral("宋体")));
    EXPECT_EQ(QFontInfo(FontMeasure::regularFont(QStringLiteral("宋体"), 11)).family(),
              QStringLiteral("AR PL UMing CN"));
    const TextFont f = defaultTextFont();
    EXPECT_EQ(f.TextWidth, 600);
    EXPECT_EQ(f.TextHeight, 15);
    EXPECT_EQ(FontMeasure::measureString().size(), 40);
    // A page is the sheet plus the 5-pixel shadow band; an exported picture is the sheet.
    const QSize sheet = PageResources::sheetSize(f, 6);
    // The height is 40 lines of 15, 39 gaps of 6 and 184 more: 600 + 234 + 184 = 1018. The width
    // is 120 more than the text.
    EXPECT_EQ(sheet, QSize(720, 1018));
    EXPECT_EQ(sheet + QSize(5, 5), QSize(725, 1023));
}

TEST(FontMeasure, StyleNeverChangesTheMeasure)
{
    TextFont bold = defaultTextFont();
    bold.Bold = bold.Italic = true;
    FontMeasure::measureLineFont(bold);
    EXPECT_EQ(bold.TextWidth, 600);
    EXPECT_EQ(bold.TextHeight, 15);
}

TEST(FontMeasure, SizesFollowPoints)
{
    // 30 pt is 40 px, 5 pt 7 px: the measure follows the stored size, whatever the slider range.
    TextFont big = defaultTextFont();
    big.Size = 30;
    FontMeasure::measureLineFont(big);
    TextFont small = defaultTextFont();
    small.Size = 5;
    FontMeasure::measureLineFont(small);
    // The bounds leave room for rounding in the font: 40 ideographs of 40 pixels are about 1600
    // wide, and of 7 pixels about 280.
    EXPECT_GT(big.TextWidth, 1500);
    EXPECT_GT(big.TextHeight, 38);
    EXPECT_LT(small.TextWidth, 400);
    EXPECT_GT(small.TextWidth, 0);
    // A size of zero or below still measures as a (tiny) font instead of failing.
    TextFont zero = defaultTextFont();
    zero.Size = 0;
    FontMeasure::measureLineFont(zero);
    EXPECT_GT(zero.TextHeight, 0);
}

TEST(FontMeasure, PageNumberSample)
{
    // "第 00 页" in 宋体 9 pt (12 px): two ideographs of 12, two blanks and two digits of 6.
    EXPECT_EQ(PageResources::measurePageNoWidth(), 48);
}

TEST(PageBitmap, TilesFromTopLeftInsideBlackFrame)
{
    TestFiles::TempAppHome home(false);
    ASSERT_TRUE(pattern(7, 5).save(home.file(QStringLiteral("PagePic/small.bmp")), "BMP"));
    PageSheet msg;
    msg.UseBg = true;
    msg.BgFile = QStringLiteral("small.bmp");
    msg.LineSpacing = 6;
    const TextFont font = defaultTextFont();
    buildPageBitmap(msg, font, true);
    ASSERT_TRUE(msg.UseBg);
    EXPECT_EQ(msg.BgBitmap.size(), QSize(7, 5));
    ASSERT_EQ(msg.PageBitmap.size(), QSize(720, 1018));
    const QImage &pb = msg.PageBitmap;
    // Tiling is counted from the corner of the sheet, beneath the frame: (1, 1) shows tile pixel
    // (1, 1), not (0, 0). (7, 5) is the first pixel of another tile, and (718, 1016) is the last
    // one inside the frame, at tile pixel (4, 1).
    const QImage bg = pattern(7, 5);
    for (const QPoint p :
         {QPoint(1, 1), QPoint(6, 4), QPoint(7, 5), QPoint(13, 9), QPoint(360, 500), QPoint(718, 1016)})
        EXPECT_EQ(pb.pixel(p), bg.pixel(p.x() % 7, p.y() % 5)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(0, 0), QPoint(719, 0), QPoint(0, 1017), QPoint(719, 1017), QPoint(300, 0),
                           QPoint(0, 600), QPoint(719, 600), QPoint(300, 1017)})
        EXPECT_EQ(pb.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();

    // Without reload the loaded picture is reused for a new spacing.
    QFile::remove(home.file(QStringLiteral("PagePic/small.bmp")));
    msg.LineSpacing = 20;
    // The file is gone by now, so the picture has to come from msg.BgBitmap. The new height is 600
    // + 780 + 184 = 1564.
    buildPageBitmap(msg, font, false);
    EXPECT_TRUE(msg.UseBg);
    EXPECT_EQ(msg.PageBitmap.size(), QSize(720, 40 * 15 + 39 * 20 + 184));
}

TEST(PageBitmap, MissingOrUnreadablePictureTurnsBackgroundOff)
{
    TestFiles::TempAppHome home(false);
    QFile bad(home.file(QStringLiteral("PagePic/bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM this is not a bitmap");
    bad.close();
    QDir(home.path()).mkpath(QStringLiteral("PagePic/folder.bmp"));
    const TextFont font = defaultTextFont();
    for (const QString &name :
         {QStringLiteral("absent.bmp"), QStringLiteral("bad.bmp"), QStringLiteral("folder.bmp"), QString()}) {
        PageSheet msg;
        msg.UseBg = true;
        msg.BgFile = name;
        buildPageBitmap(msg, font, true);
        EXPECT_FALSE(msg.UseBg) << qPrintable(name);
        EXPECT_EQ(msg.BgFile, name); // kept for the next save
        EXPECT_TRUE(msg.PageBitmap.isNull());
    }
    // A failed load must leave the caller's image as it was, so the red fill is still there
    // afterwards.
    QImage untouched(3, 3, QImage::Format_RGB32);
    untouched.fill(Qt::red);
    EXPECT_FALSE(loadPagePicture(QStringLiteral("bad.bmp"), untouched));
    EXPECT_EQ(untouched.pixel(1, 1), qRgb(255, 0, 0));
}

TEST(PageBitmap, NothingHappensWithBackgroundOff)
{
    TestFiles::TempAppHome home(false);
    ASSERT_TRUE(pattern(4, 4).save(home.file(QStringLiteral("PagePic/p.bmp")), "BMP"));
    // UseBg keeps its default false while a loadable picture is named, so only the switch can be
    // what stops the loading.
    PageSheet msg;
    msg.BgFile = QStringLiteral("p.bmp");
    buildPageBitmap(msg, defaultTextFont(), true);
    EXPECT_FALSE(msg.UseBg);
    EXPECT_TRUE(msg.BgBitmap.isNull());
    EXPECT_TRUE(msg.PageBitmap.isNull());
}

TEST(MarkBitmap, WhiteIsTransparent)
{
    TestFiles::TempAppHome home(false);
    QImage mark(10, 10, QImage::Format_RGB32);
    mark.fill(Qt::white);
    mark.setPixel(3, 4, qRgb(200, 0, 0));
    // One step away from white, in red only: the match has to be exact, with no tolerance. qRgb
    // carries full alpha, so the comparisons below also show that these pixels stay opaque.
    mark.setPixel(5, 5, qRgb(254, 255, 255));
    ASSERT_TRUE(mark.save(home.file(QStringLiteral("Mark.bmp")), "BMP"));
    const QImage m = PageResources::loadMarkBitmap();
    ASSERT_EQ(m.size(), QSize(10, 10));
    EXPECT_EQ(qAlpha(m.pixel(0, 0)), 0);
    EXPECT_EQ(m.pixel(3, 4), qRgb(200, 0, 0));
    EXPECT_EQ(m.pixel(5, 5), qRgb(254, 255, 255));
}

TEST(MarkBitmap, MissingIsBlankUnreadableIsEmpty)
{
    TestFiles::TempAppHome home(false);
    const QImage blank = PageResources::loadMarkBitmap();
    ASSERT_EQ(blank.size(), QSize(48, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);

    // A missing file gives a transparent picture of 48 by 48, while a file that exists but cannot
    // be decoded gives a null image, so callers have to cope with both.
    QFile bad(home.file(QStringLiteral("Mark.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(100, '\x7f'));
    bad.close();
    EXPECT_TRUE(PageResources::loadMarkBitmap().isNull());
}

TEST(MarkBitmap, ShippedAssetsLoad)
{
    TestFiles::TempAppHome home(true);
    const QImage mark = PageResources::loadMarkBitmap();
    ASSERT_EQ(mark.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0); // the corner is paper, not ribbon
    const QStringList pics =
        QDir(home.file(QStringLiteral("PagePic"))).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    // An empty list would let the loop below pass without loading anything.
    ASSERT_FALSE(pics.isEmpty());
    for (const QString &pic : pics) {
        QImage img;
        EXPECT_TRUE(loadPagePicture(pic, img)) << qPrintable(pic);
    }
}
