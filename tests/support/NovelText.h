#pragma once

#include <string>

// A deterministic novel-like book for tests that need a realistic text of a few hundred pages:
// chapter headings, paragraphs indented with ideographic spaces (and now and then with ASCII
// spaces or a tab), blank and whitespace-only lines, very short lines and lines of several thousand
// bytes, simplified words of GB2312, traditional words and punctuation found only in GBK, any
// ideograph of the unified block, full-width letters and punctuation, and ASCII.
// Every character is in code page 936, so the text converts to it without loss.
namespace NovelText {

// The book in UTF-8 without a mark, CR LF after every line (the last one too). The same seed and
// chapter count always give the same bytes; about 30 KB of code page 936 text a chapter.
std::string utf8(unsigned seed, int chapters = 40);

} // namespace NovelText
