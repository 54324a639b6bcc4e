#pragma once

#include <QtGlobal>

// A book without a mark is recognised and converted in one pass: the UTF-8 test (IsUtf8Text), the
// tolerant rule for a few damaged sequences (TolerantUtf8) and the conversion to code page 936 read
// each byte once, while it is in the processor's cache. Code page 936 text fails both within a few
// bytes, so the conversion it starts costs next to nothing.
namespace Utf8Recognizer {

enum class Verdict {
    Utf8,    // the text passes the UTF-8 test or the tolerant rule; dst holds its conversion
    NotUtf8, // neither passes: the book is code page 936 and dst holds nothing of use
    Failed,  // the conversion tables are not there
    // converted in place, a character would have been written over bytes not yet read: neither
    // dst nor the source holds anything of use, and the text must be converted apart
    Overtaken,
};

struct Result
{
    Verdict verdict = Verdict::NotUtf8;
    qsizetype textLength = 0; // source bytes up to the first NUL (Utf8 only)
    qsizetype written = 0;    // bytes of book text written to dst (Utf8 only)
};

// Converts the size bytes at src, up to the first NUL, into dst (room for 2 x size bytes), one "?"
// for each maximal subpart of an ill-formed sequence, as BookText::utf8ToText does.
Result convert(const char *src, qsizetype size, char *dst);

// Why a pass stopped.
enum class Stop {
    GaveUp,    // neither rule can pass any more
    Nul,       // the text ended at its first NUL
    End,       // the bytes given ran out
    NoTable,   // the conversion table could not be had
    Overtaken, // in place, a character would have passed the bytes not yet read
};

// The pass of convert() taken a stretch at a time, so that a book converted where it lies can wait
// for another reader of its bytes. dst may be src itself (or lie before it in the same buffer):
// a step that would write past what it has read stops the pass (Stop::Overtaken).
class Pass
{
public:
    // The size bytes at src, of a text of textSize bytes (size when all of it is given). Without
    // mayGiveUp the text is converted to its end whatever the rules find (a book marked UTF-8).
    Pass(const char *src, qsizetype size, qsizetype textSize, char *dst, bool mayGiveUp = true);

    // Goes on until at least limit bytes have been read (all of them at most), or the pass stops.
    // A step that begins before limit may read up to five bytes past it, and write as many.
    void advance(qsizetype limit);
    bool stopped() const
    {
        return m_stopped;
    }
    Stop stop() const
    {
        return m_stop;
    }
    qsizetype bytesRead() const;
    qsizetype bytesWritten() const;
    // Whether every byte read so far was ASCII, written as it was (in place: nothing has changed).
    bool onlyAscii() const
    {
        return m_counts.valid + m_counts.malformed == 0;
    }
    // The verdict on the bytes read so far, once stopped; what convert() gives on them.
    Result result() const;

private:
    struct Counts
    {
        qsizetype valid = 0;     // well-formed multi-byte sequences
        qsizetype malformed = 0; // maximal subparts of ill-formed ones, one "?" each
        bool looseFailed = false;
        bool noTable = false;   // the conversion table could not be had
        bool inPlace = false;   // dst lies in the source's buffer, at or before it
        bool overtaken = false; // a step in place would have passed the bytes not yet read
        // The UTF-8 test takes sequences by their lead byte alone, which may span several of the
        // well-formed table's steps (a five-byte form is five "?"): looseEnd is where its last one ended.
        const unsigned char *looseEnd = nullptr;
        const unsigned char *textEnd = nullptr; // the end of the whole text, which the give-up weighs
    };
    static bool rareStep(Counts &c, const quint16 *&map, const unsigned char *&p, const unsigned char *end, char *&w);

    const unsigned char *m_begin;
    const unsigned char *m_end;
    const unsigned char *m_p;
    char *m_dst;
    char *m_w;
    const quint16 *m_map = nullptr;
    Counts m_counts;
    bool m_mayGiveUp;
    bool m_stopped = false;
    Stop m_stop = Stop::End;
};

// Whether a text of textSize bytes, of which the first headSize are at head, fails both rules as
// convert() would find on the whole of it (code page 936 text gives up within a few bytes); false
// when the head cannot tell. dst has room for 2 x headSize bytes.
bool failsFromHead(const char *head, qsizetype headSize, qsizetype textSize, char *dst);

} // namespace Utf8Recognizer
