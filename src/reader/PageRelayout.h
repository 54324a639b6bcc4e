#pragma once

class PageView;
class ReaderSession;
struct PageGeometry;

// Fitting an open book's pages to new text metrics. Pages keep their lines (they are cut by
// bytes), only their size changes; the page being read stays at the same proportional spot.
namespace PageRelayout {

// value * newSize / oldSize rounded to the nearest integer, halves to the even one; value itself
// when oldSize is not positive.
int scaleHalfEven(int value, int newSize, int oldSize);

// Lays the session's pages out for geometry and gives the view the new page size, then brings the
// session's current page (1-based) back to where it was, its offsets from the view's top-left corner scaled
// by the new size. Without such a page (0, beyond the book, or no surface) the view shows the
// start of the book. When geometry cuts the lines otherwise (another width or wrap rule), the
// display line at the view's top stays where it was instead: the line now holding its first byte
// takes its place. Creates no surface on the way; the current-page rule runs at the end.
void fitPages(ReaderSession &session, PageView &view, const PageGeometry &geometry);

} // namespace PageRelayout
