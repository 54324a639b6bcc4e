#include "text/InPlaceDecoding.h"

#include "platform/AvailableMemory.h"
#include "platform/BookBytes.h"
#include "platform/BookTextCodec.h"
#include "text/DisplayLines.h"
#include "text/LineSplitter.h"
#include "text/Utf8Recognizer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr qsizetype kStretch = 1 << 20;          // asked of the other reader at a time
constexpr qsizetype kLeastRoom = 64 << 10;       // less room than this is waited out
constexpr qsizetype kHeadKept = 64 << 10;        // kept to put back a book found not to be UTF-8
constexpr qsizetype kFirstLinesBytes = 64 << 10; // the first lines given while waiting
constexpr qsizetype kNoLimit = std::numeric_limits<qsizetype>::max() / 2;

// Keeps the writing behind the other reader, and lends the first wait to whileWaiting.
class Behind
{
public:
    Behind(const ReadProgress &progress, qsizetype total, const std::function<bool()> &onWait)
        : m_progress(progress), m_total(total), m_onWait(onWait), m_passed(progress(0))
    {
    }
    // How many bytes may be written from written on; waits while that is little.
    qsizetype room(qsizetype written)
    {
        if (m_passed < m_total && m_passed - written < kLeastRoom) {
            if (m_onWait && m_onWait())
                m_onWait = nullptr;
            m_passed = m_progress(std::min(m_total, written + kStretch));
        }
        return m_passed >= m_total ? kNoLimit : m_passed - written;
    }

private:
    const ReadProgress &m_progress;
    qsizetype m_total;
    std::function<bool()> m_onWait; // true once it has run
    qsizetype m_passed;
};

class InPlaceDecode
{
public:
    InPlaceDecode(const std::shared_ptr<BookBytes> &file, DisplayLines *displayLines, const ReadProgress &progress,
                  const WhileWaiting &whileWaiting, qsizetype longestLine)
        : m_file(file), m_data(file->writableData()), m_size(file->size()),
          m_splitter(m_size, displayLines, longestLine),
          m_behind(progress, m_size, [this, &whileWaiting] { return lendWait(whileWaiting); })
    {
    }

    // The book after a byte-order mark of UTF-16; nothing when a character would have been written
    // over units not yet read (more four-byte characters than the bytes saved before them).
    std::optional<int> utf16(bool bigEndian, int code, DecodedText &out)
    {
        const char *const src = m_data + 2;
        qsizetype units = (m_size - 2) / 2; // until a U+0000 is found, which ends the text
        const auto *u = reinterpret_cast<const unsigned char *>(src);
        const auto isHighSurrogate = [u, bigEndian](qsizetype i) {
            const unsigned hi = bigEndian ? u[2 * i] : u[2 * i + 1];
            return (hi & 0xFC) == 0xD8;
        };
        qsizetype done = 0;
        qsizetype written = 0;
        while (done < units) {
            // A unit gives at most four bytes.
            qsizetype n = std::min(units - done, m_behind.room(written) / 4 - 1);
            // Looked for a stretch at a time, while the stretch is in the processor's cache.
            if (const qsizetype nul = firstNulUnit(src + 2 * done, n); nul < n) {
                n = nul;
                units = done + nul;
            }
            // A surrogate pair is one character: its first half waits for the second.
            if (done + n < units && n > 1 && isHighSurrogate(done + n - 1))
                --n;
            const qsizetype w = BookText::utf16ToText(src + 2 * done, n, bigEndian, m_data + written);
            if (w == BookText::InPlaceOvertaken)
                return std::nullopt;
            if (w < 0)
                return EncodingUnreadable;
            done += n;
            written += w;
            m_splitter.split(m_data, written, false);
        }
        return finish(written, code, out);
    }

    // The book after a mark of UTF-8 (from 3), or without a mark (from 0), which is UTF-8 only if
    // the rules find it so. Nothing when it is not and its bytes cannot be put back.
    std::optional<int> utf8(qsizetype from, DecodedText &out, DisplayLines *displayLines, qsizetype longestLine,
                            const SplitProgress &grow)
    {
        const bool marked = from > 0;
        const QByteArray head = marked ? QByteArray() : QByteArray(m_data, std::min(m_size, kHeadKept));
        Utf8Recognizer::Pass pass(m_data + from, m_size - from, m_size - from, m_data, !marked);
        for (;;) {
            // A step writes no more than it reads, and one begun before the limit ends at most
            // five bytes past it.
            const qsizetype room = m_behind.room(pass.bytesWritten());
            pass.advance(room == kNoLimit ? m_size : pass.bytesRead() + room - 8);
            if (pass.stopped())
                break;
            m_splitter.split(m_data, pass.bytesWritten(), false);
        }
        const Utf8Recognizer::Result r = pass.result();
        if (r.verdict == Utf8Recognizer::Verdict::Utf8)
            return finish(r.written, EncodingUtf8, out);
        const bool overtaken = r.verdict == Utf8Recognizer::Verdict::Overtaken;
        if (marked)
            return overtaken ? std::optional<int>() : EncodingUnreadable; // else the tables are not there
        // Not UTF-8 after all, or a character that cannot be written where it lies (code page 936
        // bytes that read as a rare UTF-8 character, or such a character early in a UTF-8 book):
        // the bytes as read are put back for the rules that decode apart.
        if (!pass.onlyAscii()) {
            // A character of one byte is stored as two (BookText::putCharacter), so the byte after the
            // last one counted may have changed too.
            const qsizetype changed = std::min(pass.bytesWritten() + 1, pass.bytesRead());
            if (changed > head.size())
                return std::nullopt;
            std::memcpy(m_data, head.constData(), size_t(changed));
        }
        if (displayLines)
            displayLines->release();
        return decodeBook(m_file, out, displayLines, longestLine, grow);
    }

private:
    int finish(qsizetype written, int code, DecodedText &out)
    {
        m_splitter.split(m_data, written, true);
        m_file->truncate(written);
        out = DecodedText(m_file, m_splitter.takeBounds());
        return code;
    }

    // Runs whileWaiting once enough of the book is decoded to fill its first pages.
    bool lendWait(const WhileWaiting &whileWaiting)
    {
        if (!whileWaiting)
            return true;
        if (m_splitter.textEnd() < kFirstLinesBytes)
            return false;
        whileWaiting(DecodedText(m_file, m_splitter.firstBounds(kFirstLinesBytes)));
        return true;
    }

    std::shared_ptr<BookBytes> m_file;
    char *m_data;
    qsizetype m_size;
    LineSplitter m_splitter;
    Behind m_behind;
};

} // namespace

std::optional<int> decodeBookInPlace(const std::shared_ptr<BookBytes> &file, DecodedText &out,
                                     DisplayLines *displayLines, const ReadProgress &progress,
                                     const WhileWaiting &whileWaiting, qsizetype longestLine, const SplitProgress &grow)
{
    out.clear();
    if (displayLines)
        displayLines->release();
    const qsizetype size = file->size();
    if (!file->writableData() || size < 2)
        return decodeBook(file, out, displayLines, longestLine, grow);
    try {
        // Converted where they lie, the lines need no room but their tables.
        if (!AvailableMemory::fits(layoutBytes(size)))
            return EncodingTooLarge;
        const auto *u = reinterpret_cast<const unsigned char *>(file->data());
        const unsigned mark = u[0] << 8 | u[1];
        InPlaceDecode decode(file, displayLines, progress, whileWaiting, longestLine);
        if (mark == 0xFFFE || mark == 0xFEFF)
            return decode.utf16(mark == 0xFEFF, mark == 0xFEFF ? EncodingUtf16Be : EncodingUtf16Le, out);
        if (mark == 0xEFBB) {
            // The third byte is skipped unexamined; two bytes alone leave a length of -1.
            if (size < 3)
                return EncodingUnreadable;
            return decode.utf8(3, out, displayLines, longestLine, {});
        }
        return decode.utf8(0, out, displayLines, longestLine, grow);
    } catch (const std::bad_alloc &) {
        out.clear();
        if (displayLines)
            displayLines->release();
        return EncodingTooLarge;
    }
}
