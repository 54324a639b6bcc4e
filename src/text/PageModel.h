#pragma once

#include "text/DisplayLines.h"
#include "text/LayoutGrowth.h"
#include "text/LineWrapper.h"
#include "text/PageMarks.h"
#include "text/TextDecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct FarPages;

// The metrics a page's size comes from: the text font's TextWidth/TextHeight and LineSpacing.
struct PageGeometry
{
    int textWidth = 600;
    int textHeight = 15;
    int lineSpacing = 0;
    // How the lines are cut: textWidth is the width of wrap.width columns.
    WrapRules wrap;

    int pageWidth() const
    {
        return textWidth + 125;
    }
    int pageHeight() const;
};

// One page. Its display lines live in the model (ranges of the book's text); the paint surface
// is kept by the page view in an array parallel to the pages.
struct PageEntry
{
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t TopMargin = 92;
    std::int32_t BottomMargin = 92;
    std::int32_t LeftMargin = 60;
    std::int32_t ScriptMark = 0;
    // Lines set by a script conversion; null while the page shows the text as decoded.
    std::unique_ptr<QList<QByteArray>> replaced;
};

// The pages of the open book: every source line cut into display lines by the wrap rules and dealt
// into pages of LinesPerPage lines. A display line is a (source line, offset) position into the one
// text buffer. Only each page's first line is kept: a page's lines are cut again from it when they
// are asked for (the last few pages asked for are remembered), so the model costs a few bytes a
// page. Not to be read from two threads at once.
class PageModel
{
public:
    static constexpr int LinesPerPage = 40;
    static constexpr int TopMargin = 92;
    static constexpr int BottomMargin = 92;
    static constexpr int LeftMargin = 60;

    PageModel();
    ~PageModel();
    PageModel(PageModel &&) noexcept;
    PageModel &operator=(PageModel &&) noexcept;

    // Replaces the pages with those of text. Gives how many page records of the previous book
    // were kept (the first min(old, new) pages): the caller frees its surfaces from there on.
    // The display lines the decoder built for text (DecodeBook) are taken over, not built again,
    // when they were cut by geometry's rules.
    int paginate(DecodedText text, const PageGeometry &geometry, DisplayLines *built = nullptr);
    // Cuts the book's lines again by geometry's rules and deals them into pages of its size; every
    // page shows its decoded lines. Gives the pages kept as paginate does.
    int rewrap(const PageGeometry &geometry);
    const WrapRules &wrapRules() const
    {
        return m_wrap;
    }
    // A book shown while it is still being split: the model starts with no pages over its text's
    // bytes, cut by geometry's rules, and takes the lines and pages of each growth as they come.
    // Until the last growth, only pages whose every line is known are pages of the model.
    void startGrowing(std::shared_ptr<const BookBytes> text, const PageGeometry &geometry);
    // Adds a growth; gives the page count before it.
    int grow(LayoutGrowth growth, const PageGeometry &geometry);
    // Grows no more: the page still gaining lines becomes the last, with the lines it has.
    void stopGrowing(const PageGeometry &geometry);
    bool isGrowing() const
    {
        return m_growing;
    }
    // Where the text not yet in a page begins (the end of the book once it is whole): a place before
    // it is on a page of the model, and stays on it as the model grows.
    LinePosition laidOutEnd() const;
    // Pages laid out from the book's first line on; the others, while it grows, are far pages or
    // pages not yet known, which show no lines.
    int laidOutPages() const
    {
        return m_laidOut;
    }
    // A growing book takes pages laid out far ahead of its split (the page it was left at): the model
    // has as many pages as the book had, those between unknown until the split reaches them. False,
    // and nothing changes, unless the model grows and the pages lie beyond what it laid out.
    bool setFarPages(std::unique_ptr<FarPages> far, const PageGeometry &geometry);
    // The model has pages it has not laid out yet: far pages, or those the book was said to have.
    bool hasPagesAhead() const
    {
        return m_promised > 0;
    }
    // Whether the pages the model has stay what they are once growth is added: its page starts
    // agree with the far pages, and the book ends with the pages it was said to have.
    bool keepsPagesAhead(const LayoutGrowth &growth) const;
    // The pages ahead go (they proved wrong): the model has the pages it laid out.
    void dropPagesAhead();
    // A place on a page whose lines are known: laid out, or on a far page.
    bool knows(LinePosition place) const;
    // Frees the last page; nothing on an empty model.
    void dropLastPage();
    // Frees every page and the book's text.
    void freePages();
    void clear()
    {
        freePages();
    }

    int pageCount() const
    {
        return int(m_pages.size());
    }
    int lineCount(int page) const;
    // Display line n of page; valid until the next paginate, clear or replaceLines of that page.
    QByteArrayView line(int page, int n) const;
    LinePosition linePos(int page, int n) const;
    LinePosition pageStart(int page) const;
    QList<QByteArray> lines(int page) const;
    // The page holding a place of the text: the last page starting at or before it (0 for a place
    // before the first page's start, the last page for one past the end); -1 with no pages.
    int pageAt(LinePosition place) const;
    // The display line of page holding place: the last one starting at or before it (0 when the
    // place lies before the page).
    int lineAt(int page, LinePosition place) const;
    // The first display line of page that is not blank once bytes up to 32 are trimmed from
    // both ends, trimmed; empty when there is none. The ideographic-space indent stays. It is
    // taken from the text as decoded, whatever a script conversion shows in its place.
    QByteArray firstTextLine(int page) const;

    // Source lines of the book, and the index of the last one (-1 for no book).
    int sourceLineCount() const
    {
        return m_text.lineCount();
    }
    int lastSourceLine() const;
    const DecodedText &text() const
    {
        return m_text;
    }
    // Bytes held by the book's text, its display lines and pages.
    qsizetype memoryUse() const;
    // The book's characters: UTF-16 units of every source line, line breaks not counted.
    qint64 totalChars() const
    {
        return m_totalChars;
    }

    // A page's bookmark, as the marks this model was given hold it (the open book's bookmark list);
    // a model without marks (pages laid out ahead, the companion's) has none. Setting one sets it
    // in those marks.
    bool bookmarked(int page) const
    {
        return m_marks.marks && m_marks.marks->isMarked(page);
    }
    void setBookmarked(int page, bool on)
    {
        if (m_marks.marks)
            m_marks.marks->setMarked(page, on);
    }
    // The marks belong to the place the model stands in, not to its pages: a model moved into this
    // one (the session takes pages laid out ahead) keeps the marks given here.
    void setMarks(PageMarks *marks)
    {
        m_marks.marks = marks;
    }
    int scriptMark(int page) const
    {
        return m_pages[page].ScriptMark;
    }
    void setScriptMark(int page, int mark)
    {
        m_pages[page].ScriptMark = mark;
    }
    // Shows other text in place of a page's display lines (script conversion); the lines may
    // change length but keep their positions. False, and nothing changes, unless lines holds
    // exactly lineCount(page) lines.
    bool replaceLines(int page, const QList<QByteArray> &lines);
    // The page shows its decoded lines again, in place of any replaced ones.
    void showDecodedLines(int page);

    int width(int page) const
    {
        return m_pages[page].Width;
    }
    int height(int page) const
    {
        return m_pages[page].Height;
    }
    int topMargin(int page) const
    {
        return m_pages[page].TopMargin;
    }
    int bottomMargin(int page) const
    {
        return m_pages[page].BottomMargin;
    }
    int leftMargin(int page) const
    {
        return m_pages[page].LeftMargin;
    }
    const PageEntry &page(int page) const
    {
        return m_pages[page];
    }
    // Re-layout after a font or spacing change: every page takes the new size, nothing re-wraps.
    void setPageSize(int width, int height);
    void setGeometry(const PageGeometry &geometry)
    {
        setPageSize(geometry.pageWidth(), geometry.pageHeight());
    }

private:
    // All pages but the last hold exactly LinesPerPage lines; a page not yet known none.
    int decodedLineCount(int page) const;
    // The far pages' index of page, or -1 when it is not one of them.
    int farPage(int page) const;
    // The display lines of a page, cut again from its first.
    struct PageLines
    {
        int page = -1;
        int count = 0;
        std::array<LinePosition, LinesPerPage> pos;
    };
    const PageLines &pageLines(int page) const;
    void forgetPageLines() const;
    void setUp(PageEntry &page, const PageGeometry &geometry);
    int layOut(DisplayLines &lines, const PageGeometry &geometry);
    QByteArrayView decodedLine(int page, int n) const;

    DecodedText m_text;
    std::vector<LinePosition> m_pageStarts; // the first display line of each page
    std::int64_t m_lineCount = 0;           // display lines of the book
    std::vector<PageEntry> m_pages;
    mutable std::array<PageLines, 4> m_recent;
    mutable int m_nextRecent = 0;
    WrapRules m_wrap;
    qint64 m_totalChars = 0;
    bool m_growing = false;
    int m_laidOut = 0;  // pages of m_pageStarts, every line known
    int m_promised = 0; // the pages a growing book with far pages was said to have
    std::unique_ptr<FarPages> m_far;

    // Not taken over by a move, for the reason setMarks gives.
    struct MarksLink
    {
        MarksLink() = default;
        MarksLink(MarksLink &&) noexcept {}
        MarksLink &operator=(MarksLink &&) noexcept
        {
            return *this;
        }
        PageMarks *marks = nullptr;
    };
    MarksLink m_marks;
};
