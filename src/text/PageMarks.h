#pragma once

// Which pages of the open book carry a bookmark, as the page model passes the question on: the
// text layer only asks, the bookmarks layer (BookmarkList) holds the marks and answers.
class PageMarks
{
public:
    virtual ~PageMarks() = default;

    virtual bool isMarked(int page) const = 0;
    virtual void setMarked(int page, bool on) = 0;
};
