#pragma once

#include <QString>
#include <QtGlobal>

// What the companion's info tells of a book.
struct BookFigures
{
    int encoding = 0; // the encoding code (TextEncoding)
    QString digest;
    int sourceLines = 0;
    int pages = 0;
    qint64 chars = 0;
};

// A code page 936 book counted as it is read, a block at a time, as md5sum reads it: the digest,
// the line rules and the wrap take each block in turn, so nothing of the book is held and no
// memory but a block is touched for the first time (in a virtual machine that first touch costs
// as much as the digest). The figures are those of decodeBook and the page model on the whole book.
namespace StreamedFigures {

enum class Outcome {
    Counted,
    // Not plainly code page 936 from its head (a mark, or UTF-8 as far as the head goes), or a
    // line longer than a block may grow to, or more lines than the reader holds: decode it whole.
    Whole,
    Unreadable,
};

constexpr qsizetype kBlockBytes = 256 << 10;

Outcome count(const QString &path, BookFigures &out, qsizetype blockBytes = kBlockBytes);

} // namespace StreamedFigures
