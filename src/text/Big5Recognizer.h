#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Tells a Big5 book from a code page 936 one (GBK, GB18030) by its head. Both are double-byte
// charsets over the same byte ranges, so most Big5 text is also well-formed GBK and most
// Simplified GBK text well-formed Big5; what tells them apart is what the bytes say. Each reading
// counts its well-formed pairs, its malformed bytes and how many of its characters are among the
// most common characters of Chinese novels (in either script): the true reading is mostly common
// characters, the false one a scatter of rare ones. A book is Big5 only when the Big5 reading is
// well formed, shows enough common characters, and shows several times as many as the GBK
// reading: a doubtful book stays code page 936.
namespace Big5Recognizer {

// The recognition looks at this much of a book, up to its first NUL.
constexpr qsizetype HeadBytes = 64 << 10;
// The Big5 reading needs this many common characters to be believed.
constexpr qsizetype MinCommon = 24;
// ... and at least this many times as many as the GBK reading.
constexpr qsizetype CommonRatio = 4;
// ... and at most one malformed sequence per this many pairs.
constexpr qsizetype PairsPerMalformed = 200;

struct Reading
{
    qsizetype pairs = 0;     // well-formed double-byte (or GB18030 four-byte) characters
    qsizetype common = 0;    // pairs that are common characters
    qsizetype malformed = 0; // bytes that start no well-formed character
};

struct Evidence
{
    Reading gbk; // read as GBK / GB18030
    Reading big5;
    bool isBig5() const;
};

// The two readings of the head of bytes (HeadBytes, up to the first NUL).
Evidence weigh(QByteArrayView bytes);
// True when bytes (a whole book or its head) are Big5 by the rule above.
bool isBig5(QByteArrayView bytes);

} // namespace Big5Recognizer
