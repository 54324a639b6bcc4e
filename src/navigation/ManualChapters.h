#pragma once

#include "navigation/ChapterDetector.h"
#include "records/ChapterVerdictStore.h"

#include <vector>

class DecodedText;

// The reader's own verdicts laid over what the rules found.
namespace ManualChapters {

// The detected chapters with verdicts applied, in line order: lines that are no headings leave,
// lines made headings join, titled by their text with the spaces at either end trimmed (a blank
// line, or one past the end of text, does not).
std::vector<Chapter> apply(const std::vector<Chapter> &detected, const ChapterVerdicts &verdicts,
                           const DecodedText &text);

} // namespace ManualChapters
