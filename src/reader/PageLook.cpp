/*
 * Holds how pages look: the font and its measures, the sheet's colours and picture, and the
 * switches for painting. load() sets it up from the options; apply() carries over what changed and
 * reports whether a repaint or a new layout is needed. Day colours are stored apart from the ones
 * shown, with a night flag for each; showColours picks between them, and rebuildSheet then has to
 * renew the sheet made from them.
 */
#include "reader/PageLook.h"

#include "platform/BookTextCodec.h"
#include "platform/WinColor.h"
#include "reader/NightPaper.h"
#include "reader/PagePainter.h"
#include "settings/Options.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
// Colour is left out: a new colour moves no text, so apply() treats it as a repaint.
bool fontDiffers(const Options &a, const Options &b)
{
    return a.FontName != b.FontName || a.FontSize != b.FontSize || a.Bold != b.Bold || a.Italic != b.Italic ||
           a.Underline != b.Underline || a.StrikeOut != b.StrikeOut;
}

void takeFont(TextFont &font, const Options &o)
{
    font.Name = o.FontName;
    font.Size = o.FontSize;
    font.Bold = o.Bold;
    font.Italic = o.Italic;
    font.Underline = o.Underline;
    font.StrikeOut = o.StrikeOut;
}
} // namespace

void PageLook::load(const Options &o)
{
    takeFont(m_font, o);
    FontMeasure::prepareTextFont(m_font);
    m_smooth = o.SmoothFont;
    m_showMarks = o.ShowMarkInPage;
    m_headerChapterTitle = o.HeaderChapterTitle;
    m_avoidPunct = o.AvoidLineStartPunct;
    m_fitWidth = o.FitWidth;
    m_sheet.BookName.clear();
    m_sheet.LineSpacing = o.LineSpacing;
    m_sheet.BgFile = o.BgFile;
    m_sheet.PageNoWidth = PageResources::measurePageNoWidth();
    m_sheet.MarkBitmap = PageResources::loadMarkBitmap();
    m_dayPaper = o.PageColor;
    m_dayText = o.FontColor;
    m_dayView = o.ViewColor;
    m_dayUseBg = o.UseBg;
    m_nightPaper = m_nightText = m_nightView = false;
    // The order counts: showColours needs to know whether the picture loaded and which colours are
    // night ones, and rebuildSheet works from what showColours set.
    loadPicture();
    setNight(o.NightPaper);
    showColours();
    rebuildSheet();
}

void PageLook::loadPicture()
{
    m_sheet.BgBitmap = QImage();
    m_sheet.PageBitmap = QImage();
    // False when the day wants no picture or the file fails to load; showColours then falls back
    // to plain paper, while m_dayUseBg still records the choice.
    m_pictureLoaded = m_dayUseBg && loadPagePicture(m_sheet.BgFile, m_sheet.BgBitmap);
}

void PageLook::setNight(bool night)
{
    // One flag per colour, so that a colour changed during the night can drop its own without
    // ending the night for the others.
    m_nightPaper = m_nightText = m_nightView = night;
}

void PageLook::showColours()
{
    m_sheet.PageColor = m_nightPaper ? NightPaper::kPaper : m_dayPaper;
    // Night paper hides the picture but leaves it loaded, so the day can return without reading
    // the file again.
    m_sheet.UseBg = !m_nightPaper && m_pictureLoaded;
    m_font.Color = m_nightText ? NightPaper::kText : m_dayText;
}

void PageLook::reloadPicture()
{
    loadPicture();
    showColours();
    rebuildSheet();
}

void PageLook::drawAhead(const PageModel &pages, int page) const
{
    if (page < 0 || page >= pages.pageCount())
        return;
    // The image is thrown away; the page is painted for what that loads along the way, such as
    // glyphs.
    QImage scratch(QSize(pages.width(page), pages.height(page)), QImage::Format_RGB32);
    paintPage(scratch, pageDrawInput(pages, page), m_sheet, m_font, showMarks(), smooth(), true, true);
}

void PageLook::drawAheadLines(const PageModel &pages, int page, int fromLine, int toLine) const
{
    if (page < 0 || page >= pages.pageCount())
        return;
    // Only the lines, in the font and hints the painter draws them with: their glyphs load, and
    // nothing else of the page is drawn for it.
    const QFont font = FontMeasure::drawingFont(m_font, smooth());
    const QFontMetrics metrics(font);
    // Kept above zero both ways, since QPainter cannot paint on a null image.
    QImage scratch(QSize(std::max(1, pages.width(page)), std::max(1, metrics.height())), QImage::Format_RGB32);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::TextAntialiasing, smooth());
    p.setFont(font);
    p.setPen(colorFromInt(m_font.Color));
    const int lines = std::min(toLine, pages.lineCount(page));
    // The lines all go to the same spot, one over another: the result is not shown, so one line's
    // height is enough.
    for (int n = std::max(0, fromLine); n < lines; ++n)
        p.drawText(QPointF(0, metrics.ascent()), BookText::toUnicode(pages.line(page, n)));
}

void PageLook::rebuildSheet()
{
    buildPageBitmap(m_sheet, m_font, false);
}

PageLook::Change PageLook::apply(const Options &before, const Options &o)
{
    Change change = Change::None;
    // Changes only raise the result, so a repaint found later cannot lower a relayout; this needs
    // Change ordered None, Repaint, Relayout.
    auto atLeast = [&change](Change c) { change = std::max(change, c); };

    // Comes before the colour checks: a colour changed together with the night switch clears its
    // flag afterwards and is shown at once.
    if (before.NightPaper != o.NightPaper) {
        setNight(o.NightPaper);
        atLeast(Change::Repaint);
    }
    if (fontDiffers(before, o)) {
        takeFont(m_font, o);
        // Measured in the regular style: the style flags change how lines are drawn, never the page size.
        FontMeasure::measureLineFont(m_font);
        atLeast(Change::Relayout);
    }
    if (before.AvoidLineStartPunct != o.AvoidLineStartPunct || before.FitWidth != o.FitWidth) {
        m_avoidPunct = o.AvoidLineStartPunct;
        m_fitWidth = o.FitWidth;
        // Whoever lays the pages out sets the width the view holds; without the option it is 80.
        if (!m_fitWidth && m_font.LineBytes != kDisplayLineBytes) {
            m_font.LineBytes = kDisplayLineBytes;
            FontMeasure::measureLineFont(m_font);
        }
        atLeast(Change::Relayout);
    }
    if (before.LineSpacing != o.LineSpacing) {
        m_sheet.LineSpacing = o.LineSpacing;
        atLeast(Change::Relayout);
    }
    if (before.FontColor != o.FontColor) {
        m_dayText = o.FontColor;
        m_nightText = false;
        atLeast(Change::Repaint);
    }
    if (before.PageColor != o.PageColor || before.UseBg != o.UseBg || before.BgFile != o.BgFile) {
        m_dayPaper = o.PageColor;
        m_dayUseBg = o.UseBg;
        m_sheet.BgFile = o.BgFile;
        m_nightPaper = false;
        loadPicture();
        atLeast(Change::Repaint);
    }
    if (before.ViewColor != o.ViewColor) {
        m_dayView = o.ViewColor;
        m_nightView = false;
        atLeast(Change::Repaint);
    }
    if (before.SmoothFont != o.SmoothFont || before.ShowMarkInPage != o.ShowMarkInPage ||
        before.HeaderChapterTitle != o.HeaderChapterTitle) {
        // The painter reads these at every paint: the measures and the layout stay as they are.
        m_smooth = o.SmoothFont;
        m_showMarks = o.ShowMarkInPage;
        m_headerChapterTitle = o.HeaderChapterTitle;
        atLeast(Change::Repaint);
    }
    if (change != Change::None)
        showColours();
    // A relayout builds the sheet for the new measures itself.
    if (change == Change::Repaint)
        rebuildSheet();
    return change;
}

void PageLook::correct(Options &o) const
{
    o.FontName = m_font.Name;
    // A picture that would not load is switched off in the options handed in, not in m_dayUseBg.
    if (m_dayUseBg && !m_pictureLoaded)
        o.UseBg = false;
}

QColor PageLook::viewColor() const
{
    return colorFromInt(m_nightView ? NightPaper::kView : m_dayView);
}

PageGeometry PageLook::geometry() const
{
    PageGeometry g;
    g.textWidth = m_font.TextWidth;
    g.textHeight = m_font.TextHeight;
    g.lineSpacing = m_sheet.LineSpacing;
    g.wrap = WrapRules{m_font.LineBytes, m_avoidPunct};
    return g;
}

int PageLook::columnsFitting(int textWidth) const
{
    constexpr int kFewest = 16;
    constexpr int kMost = 1000;
    const QFontMetrics metrics(FontMeasure::regularFont(m_font.Name, m_font.Size));
    const int pair = std::max(1, metrics.horizontalAdvance(QStringLiteral("一")));
    // A full-width character takes two columns: 500 pixels at 16 each hold 31, so 62 columns. A
    // negative width, from a view narrower than its margins, ends up at the fewest, and the loop's
    // steps of two keep the count even.
    int columns = std::clamp(2 * (textWidth / pair), kFewest, kMost);
    // Advances need not add up exactly: the whole line is what must fit.
    while (columns > kFewest && metrics.horizontalAdvance(FontMeasure::measureString(columns)) > textWidth)
        columns -= 2;
    return columns;
}

// Only the font is measured anew; the sheet keeps its old measures until rebuildSheet runs, which
// has to happen before pages are painted at the new width.
void PageLook::setLineColumns(int columns)
{
    if (columns == m_font.LineBytes)
        return;
    m_font.LineBytes = columns;
    FontMeasure::measureLineFont(m_font);
}
