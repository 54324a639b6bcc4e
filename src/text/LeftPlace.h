#pragma once

#include "text/DisplayLines.h"
#include "text/LineWrapper.h"

#include <QtGlobal>

// Where the book of a file was left: the page being read, where it starts (its source line, the byte
// offset in that line and the byte that line starts at in the file), the book's page count and the
// rules it was cut by. Kept with the file's digest, so the page can be laid out again from the file
// itself before the lines in front of it are split.
struct LeftPlace
{
    int page = 0;
    LinePosition start;
    qint64 lineStart = 0;
    int pageCount = 0;
    WrapRules wrap;
    bool operator==(const LeftPlace &) const = default;
};
