#pragma once

class PageModel;

// Where a place of the text (a source line and a byte offset in it) lies among the pages, found by
// bisecting the pages' starts, so it follows any re-layout of the same text.
namespace PagePlace {

// The 0-based page holding the place; -1 when there are no pages.
int pageOf(const PageModel &pages, int sourceLine, int offset = 0);
// The index in page of the display line holding the place (0 when it lies before the page).
int lineOf(const PageModel &pages, int page, int sourceLine, int offset);

} // namespace PagePlace
