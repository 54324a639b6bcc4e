#pragma once

#include "text/TextDecoder.h"

#include <functional>
#include <memory>
#include <optional>

class BookBytes;
class DisplayLines;

// How far another reader of a book's bytes (its digest) has got: given wanted, waits until it has
// read that many bytes (or all of them) and gives how many it has read; given 0, gives it at once.
using ReadProgress = std::function<qsizetype(qsizetype wanted)>;
// Given once, the first time the decoding waits for that reader: the book's first lines decoded so
// far (about 64 KiB of them), which the lines of the whole book will begin with.
using WhileWaiting = std::function<void(const DecodedText &firstLines)>;

// decodeBook's rules for a book read into bytes of its own: UTF-8 and UTF-16 are converted where
// they lie and split into lines as they are converted, so a large book needs no second buffer, and
// nothing is written where the other reader has still to read. A mapped book is decoded by
// decodeBook. Gives what decodeBook gives, or nothing when the book proved not to be UTF-8 after
// too much of it had been converted to put back, or when its characters that take more bytes as
// book text than in the file came before the bytes saved: it must then be read again.
std::optional<int> decodeBookInPlace(const std::shared_ptr<BookBytes> &file, DecodedText &out,
                                     DisplayLines *displayLines, const ReadProgress &progress,
                                     const WhileWaiting &whileWaiting = {}, qsizetype longestLine = kLongestLine,
                                     const SplitProgress &grow = {});
