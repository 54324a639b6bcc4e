#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

// The chapter detector's sifting checked against detection without it: random bytes are read as
// a few rules and lines built of pieces that matter to the sifting (letters with case pairs in
// ASCII, full-width, Greek and Cyrillic; classes, ranges, groups, options, quantifiers, escapes;
// spaces that trimming removes, long lines). Shared by the fuzz target and a test that runs it
// over seeded random input.
namespace PrefilterCheck {

struct Case
{
    QStringList rules;
    std::vector<QByteArray> lines; // code page 936
};

Case read(const uint8_t *data, size_t size);

// Empty when both detections find the same headings; otherwise what differs.
QString disagreement(const Case &c);

} // namespace PrefilterCheck
