#pragma once

#include "settings/PageSheet.h"
#include "settings/TextFont.h"
#include "text/PageModel.h"

#include <QColor>

struct Options;

// How the pages look, made from the settings: the text font with its measures, the page sheet with
// its bitmaps, the view colour, smoothing and the bookmark glyph, with night paper laid over the
// day colours. The reader window and the companion's export both draw from one.
class PageLook final
{
public:
    // What a change of the settings asks of the pages.
    enum class Change { None, Repaint, Relayout };

    // Everything from options: the font prepared (a face that is not installed becomes "宋体"),
    // the background picture loaded (UseBg off when it cannot be), the sheet and the glyph built.
    void load(const Options &options);
    // Takes the settings that differ between before and after, and says what the pages need. A
    // colour changed while night paper shows is the reader's choice and shows at once.
    Change apply(const Options &before, const Options &after);
    // Where the settings differ from what they asked for: the face that replaced a missing one,
    // the background switched off when its picture could not be loaded.
    void correct(Options &options) const;

    bool isNight() const
    {
        return m_nightPaper || m_nightText || m_nightView;
    }

    // Reads the background picture again (it may have changed on disk) and rebuilds the sheet.
    void reloadPicture();
    // Rebuilds the sheet bitmap for the present font and spacing (the picture is not read again).
    void rebuildSheet();
    // Draws page of pages once, unseen, so that the fonts' glyphs and shaping are cached before it
    // is shown (the first page drawn otherwise pays for them).
    void drawAhead(const PageModel &pages, int page) const;
    // The same for lines [fromLine, toLine) of the page alone.
    void drawAheadLines(const PageModel &pages, int page, int fromLine, int toLine) const;

    TextFont &font()
    {
        return m_font;
    }
    const TextFont &font() const
    {
        return m_font;
    }
    PageSheet &sheet()
    {
        return m_sheet;
    }
    const PageSheet &sheet() const
    {
        return m_sheet;
    }
    QColor viewColor() const;
    bool smooth() const
    {
        return m_smooth;
    }
    // The page header names the chapter being read instead of the book.
    bool headerChapterTitle() const
    {
        return m_headerChapterTitle;
    }
    bool showMarks() const
    {
        return m_showMarks;
    }
    // The page geometry of the present font, spacing, line width and wrap rules.
    PageGeometry geometry() const;
    // The display line follows the page view's width (FitWidth) rather than 80 columns.
    bool fitsWidth() const
    {
        return m_fitWidth;
    }
    // The widest display line, in even columns (16 at least), whose page fits textWidth pixels of
    // text in the present font.
    int columnsFitting(int textWidth) const;
    // Display lines of columns from now on: the font is measured for them.
    void setLineColumns(int columns);
    // One display line with its spacing: what a line key or an auto-scroll tick moves.
    int lineAdvance() const
    {
        return m_font.TextHeight + m_sheet.LineSpacing;
    }

private:
    void setNight(bool night);
    void showColours();
    void loadPicture();

    TextFont m_font;
    PageSheet m_sheet;
    bool m_smooth = true;
    bool m_showMarks = true;
    bool m_headerChapterTitle = false;
    bool m_avoidPunct = false;
    bool m_fitWidth = false;
    // The day colours and picture as the settings hold them.
    int m_dayPaper = 0;
    int m_dayText = 0;
    int m_dayView = 0;
    bool m_dayUseBg = false;
    bool m_pictureLoaded = false;
    // The parts still showing night paper.
    bool m_nightPaper = false;
    bool m_nightText = false;
    bool m_nightView = false;
};
