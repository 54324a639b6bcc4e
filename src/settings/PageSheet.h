#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QBrush;
class QPainter;
struct TextFont;

// The page-wide values and the three bitmaps every page shares. The reader window owns one.
struct PageSheet
{
    int LineSpacing = 0; // pixels between two display lines
    QString BookName;    // file name of the open book, printed in each page's header
    int PageNoWidth = 0; // width of "第 00 页" in "宋体" 9 pt; centres the page number
    int PageColor = 0;   // fill of a plain page, red in the lowest byte
    bool UseBg = false;  // pages show the background picture
    QImage PageBitmap;   // one page sheet: BgBitmap tiled inside a 1-pixel black frame
    QImage BgBitmap;     // the background picture as loaded from PagePic
    QString BgFile;      // file name of the background picture in PagePic
    QImage MarkBitmap;   // bookmark glyph, white already made transparent; null when unreadable
};

namespace PageResources {

// Size of a page sheet without its shadow band: (TextWidth + 120) x (40 x TextHeight + 39 x S + 184).
QSize sheetSize(const TextFont &font, int lineSpacing);

// Fills (0, 0)-(size) with fill inside a 1-pixel black frame, as a framed rectangle is drawn.
void drawFramedSheet(QPainter &painter, QSize size, const QBrush &fill);

// Width of "第 00 页" in "宋体" 9 pt.
int measurePageNoWidth();

// The file read as a Windows bitmap only, as the picture folder and the mark are defined to hold;
// null when it is missing or not a readable bitmap.
QImage readBitmap(const QString &path);

// AppPath + "Mark.bmp" with white transparent; a blank (fully transparent) 48 x 48 picture when
// the file is missing, a null picture when it cannot be read.
QImage loadMarkBitmap();

} // namespace PageResources

// Loads AppPath + "PagePic/" + fileName (a Windows bitmap) into bitmap; false when the file is
// missing or cannot be read, bitmap then unchanged.
bool loadPagePicture(const QString &fileName, QImage &bitmap);

// With UseBg on, builds PageBitmap for the current font and spacing; with reload, first loads
// BgFile again and turns UseBg off when it cannot be loaded.
void buildPageBitmap(PageSheet &msg, const TextFont &font, bool reload);
