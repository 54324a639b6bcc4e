// Any book: decoded where it lies it must give what the copying decode gives, and a book found not
// to be UTF-8 must get its bytes back exactly.
#include "platform/BookBytes.h"
#include "text/DisplayLines.h"
#include "text/InPlaceDecoding.h"
#include "text/TextDecoder.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DecodedText copied;
    DisplayLines copiedLines;
    const int expected = decodeBook(std::make_shared<BookBytes>(bytes), copied, &copiedLines);

    auto file = std::make_shared<BookBytes>(QByteArray(bytes.constData(), bytes.size()));
    DecodedText text;
    DisplayLines lines;
    // The other reader lets the decode have a few bytes at a time, as the digest does.
    qsizetype granted = 0;
    const std::optional<int> code = decodeBookInPlace(file, text, &lines, [&granted, &bytes](qsizetype wanted) {
        granted = std::max(granted, std::min<qsizetype>(wanted, bytes.size()));
        return granted;
    });
    if (!code)
        return 0; // read again by the caller
    if (*code != expected || text.lines() != copied.lines() || lines.totalChars() != copiedLines.totalChars())
        std::abort();
    if (expected == EncodingAnsi && QByteArray(file->data(), bytes.size()) != bytes)
        std::abort();
    return 0;
}
