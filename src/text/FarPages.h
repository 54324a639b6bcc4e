#pragma once

#include "text/DisplayLines.h"
#include "text/LeftPlace.h"
#include "text/PageModel.h"

#include <QtGlobal>
#include <memory>

class BookBytes;

// A few pages laid out far ahead of a book still being split, from the place it was left: the book
// shows its page last read at once, and the split confirms them when it reaches them. Their own model
// holds them, its line 0 being the book's line start.SourceLine from byte start.Offset on.
struct FarPages
{
    int firstPage = 0;
    LinePosition start;
    int bookPageCount = 0; // the book's pages, as the place kept them
    PageModel pages;

    // A place in the book, and the same place in pages.
    LinePosition toBook(LinePosition local) const
    {
        return {local.SourceLine == 0 ? local.Offset + start.Offset : local.Offset,
                local.SourceLine + start.SourceLine};
    }
    LinePosition toLocal(LinePosition place) const
    {
        return {place.SourceLine == start.SourceLine ? place.Offset - start.Offset : place.Offset,
                place.SourceLine - start.SourceLine};
    }
    // Where the text they hold ends in the book.
    LinePosition end() const
    {
        return toBook(pages.laidOutEnd());
    }
};

namespace FarLayout {
// The pages at place in text (the file's bytes, a code page 936 book split where it lies), cut by
// geometry, at least `pages` of them unless the book ends sooner; nothing when place does not fit
// text (a line start that follows no line break, a place past its end, other rules).
std::unique_ptr<FarPages> layOut(const std::shared_ptr<const BookBytes> &text, const LeftPlace &place,
                                 const PageGeometry &geometry, int pages = 3);
} // namespace FarLayout
