#pragma once

#include <QtGlobal>

// One step through UTF-8 by Unicode's table of well-formed sequences: what a converter takes
// as one character, or as one replacement. ICU replaces each maximal subpart of an ill-formed
// sequence (the longest start of a well-formed one, at least one byte) by one U+FFFD.
namespace Utf8Sequence {

struct Step
{
    int length = 1;    // bytes taken: the sequence, or the maximal subpart it starts
    bool valid = true; // false when those bytes become one replacement
};

namespace detail {
inline bool cont(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}
// The range the second byte must lie in after lead b (E0..F4), which excludes overlong forms,
// surrogates and code points above U+10FFFF.
inline bool secondFits(unsigned char b, unsigned char second)
{
    switch (b) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return cont(second);
    }
}
} // namespace detail

// The step at p, with left > 0 bytes from p to the end of the text.
inline Step next(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return {1, true};
    int want = 0;
    if (b >= 0xC2 && b <= 0xDF)
        want = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        want = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        want = 4;
    else
        return {1, false}; // a continuation byte, C0, C1 or F5..FF cannot open a sequence
    int have = 1;
    if (left > 1 && (want == 2 ? detail::cont(p[1]) : detail::secondFits(b, p[1]))) {
        have = 2;
        while (have < want && have < left && detail::cont(p[have]))
            ++have;
    }
    return {have, have == want};
}

// The UTF-8 test's looser rule, by lead byte alone: the bytes a sequence takes (up to six), 1 for
// ASCII, 0 for a byte that cannot open one (0x80..0xBF). Every byte after the lead must be 10xxxxxx.
inline int looseLength(unsigned char b)
{
    return b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : (b == 0xFC || b == 0xFD) ? 6 : 5;
}

} // namespace Utf8Sequence
