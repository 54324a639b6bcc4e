#include "platform/BookTextCodec.h"
#include "text/DisplayLines.h"
#include "text/LineWrapper.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Pieces = std::vector<std::pair<qsizetype, qsizetype>>; // offset, length

Pieces wrap(const QByteArray &line, int width = 80)
{
    Pieces out;
    wrapLineRanges(line, width, [&](qsizetype offset, qsizetype length) { out.emplace_back(offset, length); });
    return out;
}

// The code page 936 rule as it was first written: count the lead-range bytes back from each cut,
// every time. Text without four-byte characters must still be cut exactly so.
bool isLeadByteAt(const QByteArray &line, qsizetype pos)
{
    qsizetype run = 0;
    for (qsizetype i = pos - 1; i >= 0; --i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x81 || b > 0xFE)
            break;
        ++run;
    }
    const auto b = static_cast<unsigned char>(line[pos]);
    return run % 2 == 0 && b >= 0x81 && b <= 0xFE;
}

Pieces parityReference(const QByteArray &line, int width)
{
    const qsizetype len = line.size();
    if (width >= len)
        return {{0, len}};
    Pieces out;
    qsizetype start = 0;
    while (start + width < len) {
        const qsizetype piece = isLeadByteAt(line, start + width - 1) ? width - 1 : width;
        out.emplace_back(start, piece);
        start += piece;
    }
    out.emplace_back(start, len - start);
    return out;
}

// The rule for book text: characters from the line's start (four bytes when a lead byte, a digit,
// a lead byte and a digit), two columns each but a single byte, one; a piece ends before the
// character that would pass the width.
Pieces wrapReference(const QByteArray &line, int width)
{
    Pieces out;
    const auto *p = reinterpret_cast<const unsigned char *>(line.constData());
    const auto lead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const auto digit = [](unsigned char b) { return b >= '0' && b <= '9'; };
    qsizetype start = 0;
    int columns = 0;
    for (qsizetype i = 0; i < line.size();) {
        int length = 1;
        if (lead(p[i]) && i + 1 < line.size())
            length = (i + 3 < line.size() && digit(p[i + 1]) && lead(p[i + 2]) && digit(p[i + 3])) ? 4 : 2;
        const int wide = length == 1 ? 1 : 2;
        if (columns + wide > width) {
            out.emplace_back(start, i - start);
            start = i;
            columns = 0;
        }
        columns += wide;
        i += length;
    }
    out.emplace_back(start, line.size() - start);
    return out;
}

const QByteArray kZhong("\xD6\xD0");
const QByteArray kFour("\x95\x34\xB2\x35"); // a character of CJK extension B

} // namespace

TEST(LineWrapper, CutsByBytesWithoutSplittingCharacters)
{
    struct Case
    {
        const char *what;
        QByteArray line;
        Pieces pieces;
    };
    const Case cases[] = {
        {"200 bytes of Chinese", kZhong.repeated(100), {{0, 80}, {80, 80}, {160, 40}}},
        {"a letter then 200 bytes", "a" + kZhong.repeated(100), {{0, 79}, {79, 80}, {159, 42}}},
        {"exactly 80 bytes", QByteArray(80, 'x'), {{0, 80}}},
        {"81 ASCII bytes", QByteArray(81, 'x'), {{0, 80}, {80, 1}}},
        {"empty line", QByteArray(), {{0, 0}}},
        {"160 bytes", kZhong.repeated(80), {{0, 80}, {80, 80}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wrap(c.line), c.pieces) << c.what;

    QList<QByteArray> lines;
    QList<int> offsets;
    wrapLine("a" + kZhong.repeated(100), 80, lines, offsets);
    EXPECT_EQ(offsets, (QList<int>{0, 79, 159}));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "a" + kZhong.repeated(39));
    EXPECT_EQ(lines[2], kZhong.repeated(21));
}

TEST(LineWrapper, LeadByteCutAtEveryBoundary)
{
    // k ASCII bytes, then Chinese: byte 79 is a lead byte exactly when it starts a character.
    for (int k = 0; k <= 82; ++k) {
        const QByteArray line = QByteArray(k, 'a') + kZhong.repeated(60);
        const Pieces p = wrap(line);
        const qsizetype first = (k <= 79 && (79 - k) % 2 == 0) ? 79 : 80;
        ASSERT_GE(p.size(), 2u) << k;
        EXPECT_EQ(p[0], std::make_pair(qsizetype(0), first)) << "k=" << k;
        EXPECT_EQ(p, parityReference(line, 80)) << "k=" << k;
    }
}

TEST(LineWrapper, MatchesTheRuleOnRandomLinesGapFree)
{
    QRandomGenerator rng(7);
    const unsigned char alphabet[] = {'a', ' ', 0x40, 0x7F, 0x80, 0x81, 0xA1, 0xB5, 0xD6, 0xFE, 0xFF};
    for (int round = 0; round < 300; ++round) {
        QByteArray line(int(rng.bounded(0, 700)), Qt::Uninitialized);
        for (char &b : line)
            b = char(alphabet[rng.bounded(int(sizeof alphabet))]);
        const int width = round % 3 == 0 ? 80 : int(rng.bounded(2, 90));
        const Pieces p = wrap(line, width);
        ASSERT_EQ(p, parityReference(line, width)) << "round " << round;
        ASSERT_EQ(p, wrapReference(line, width)) << "round " << round;
        qsizetype next = 0;
        for (const auto &[offset, length] : p) {
            EXPECT_EQ(offset, next);
            EXPECT_LE(length, width);
            next = offset + length;
        }
        EXPECT_EQ(next, line.size());
    }
}

// A four-byte character is two columns wide, never split, and lands on either side of a cut as a
// double-byte one would.
TEST(LineWrapper, FourByteCharactersTakeTwoColumnsAndAreNeverSplit)
{
    struct Case
    {
        const char *what;
        QByteArray line;
        Pieces pieces;
    };
    const Case cases[] = {
        {"40 of them: one display line", kFour.repeated(40), {{0, 160}}},
        {"41 of them", kFour.repeated(41), {{0, 160}, {160, 4}}},
        {"ending at the 80th column", QByteArray(78, 'a') + kFour + "b", {{0, 82}, {82, 1}}},
        {"opening at the 80th column", QByteArray(79, 'a') + kFour, {{0, 79}, {79, 4}}},
        {"after a Chinese run, at the 79th column", "a" + kZhong.repeated(38) + kFour + kZhong, {{0, 81}, {81, 2}}},
        {"digits after Chinese stay digits", kZhong.repeated(40) + "12", {{0, 80}, {80, 2}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wrap(c.line), c.pieces) << c.what;
        EXPECT_EQ(wrapReference(c.line, 80), c.pieces) << c.what;
    }
}

TEST(LineWrapper, MatchesTheRuleOnRandomLinesWithFourByteCharacters)
{
    QRandomGenerator rng(18030);
    const unsigned char alphabet[] = {'a', '0', '9', 0x80, 0x81, 0x95, 0xB2, 0xD6, 0xFE, 0xFF};
    for (int round = 0; round < 300; ++round) {
        QByteArray line(int(rng.bounded(0, 700)), Qt::Uninitialized);
        for (char &b : line)
            b = char(alphabet[rng.bounded(int(sizeof alphabet))]);
        const int width = round % 3 == 0 ? 80 : int(rng.bounded(2, 90));
        const Pieces p = wrap(line, width);
        ASSERT_EQ(p, wrapReference(line, width)) << "round " << round << ": " << line.toHex().constData();
        qsizetype next = 0;
        for (const auto &[offset, length] : p) {
            EXPECT_EQ(offset, next);
            EXPECT_LE(length, 2 * width);
            next = offset + length;
        }
        EXPECT_EQ(next, line.size());
    }
}

TEST(LineWrapper, LongSingleLineCutsEvenly)
{
    // A long run of Chinese keeps its lead-byte parity across every cut.
    const QByteArray line = "a" + kZhong.repeated(500000);
    const Pieces p = wrap(line);
    ASSERT_EQ(p.size(), 12501u); // 79, then 12,499 of 80, then the last 2 bytes
    EXPECT_EQ(p[0].second, 79);
    for (size_t i = 1; i + 1 < p.size(); ++i)
        ASSERT_EQ(p[i].second, 80) << i;
    EXPECT_EQ(p.back().first + p.back().second, line.size());
}

// A display-line table reads each line once for its pieces and its characters: both must be what
// the wrap rule and the converter's count of code points give, on lines of every length around the 64-byte steps
// it reads in, with runs of lead-range bytes that cross those steps and the cuts, lone lead bytes,
// trails below 0x80 and bytes no character holds.
TEST(DisplayLines, PiecesAndCharactersFollowTheRulesOnRandomLines)
{
    QRandomGenerator rng(64);
    const unsigned char alphabet[] = {'a',  ' ',  '0',  '9',  0x40, 0x7E, 0x7F, 0x80,
                                      0x81, 0xA1, 0xB5, 0xD6, 0xFE, 0xFF, 0x3F};
    const QList<qsizetype> lengths = {0, 1, 2, 63, 64, 65, 79, 80, 81, 127, 128, 129, 159, 160, 161, 1000};
    DisplayLines lines;
    std::vector<LinePosition> expected;
    std::int64_t expectedChars = 0;
    for (int round = 0; round < 1200; ++round) {
        const qsizetype len = round < 400 ? lengths[round % lengths.size()] : qsizetype(rng.bounded(0, 1500));
        QByteArray line(len, Qt::Uninitialized);
        // Mostly lead-range bytes (Chinese), sometimes anything from the alphabet.
        const bool mostlyLead = rng.bounded(2) == 0;
        for (char &b : line) {
            b = mostlyLead && rng.bounded(16) != 0 ? char(0xA1 + rng.bounded(0x5E))
                                                   : char(alphabet[rng.bounded(int(sizeof alphabet))]);
        }
        lines.addLine(round, line);
        for (const auto &[offset, length] : wrapReference(line, kDisplayLineBytes))
            expected.push_back({std::int32_t(offset), std::int32_t(round)});
        expectedChars += QStringView(BookText::toUnicode(line)).toUcs4().size();
        ASSERT_EQ(lines.totalChars(), expectedChars) << "round " << round << ": " << line.toHex().constData();
        ASSERT_EQ(lines.positions().size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(lines.positions()[i].Offset, expected[i].Offset) << "round " << round << ", piece " << i;
            ASSERT_EQ(lines.positions()[i].SourceLine, expected[i].SourceLine) << "round " << round;
        }
    }
    EXPECT_EQ(lines.sourceLines(), 1200);
}

namespace {

QByteArray gb(const char *utf8)
{
    return BookText::fromUtf8(utf8);
}

Pieces wrapAvoiding(const QByteArray &line, int width)
{
    Pieces out;
    wrapLineRanges(line, WrapRules{width, true},
                   [&](qsizetype offset, qsizetype length) { out.emplace_back(offset, length); });
    return out;
}

} // namespace

// With the marks kept off the edges, the characters before a closing mark go down with it, and an
// opening mark goes down to the text it opens; where nothing can go down, a mark hangs.
TEST(LineWrapper, MarksKeptOffLineEdgesByPullingCharactersDown)
{
    struct Case
    {
        const char *what;
        QByteArray line;
        int width;
        Pieces plain;
        Pieces avoiding;
    };
    const Case cases[] = {
        {"a comma at the cut", gb("一二三四五，六七"), 10, {{0, 10}, {10, 6}}, {{0, 8}, {8, 8}}},
        {"an opening quote before the cut", gb("一二三四“五六"), 10, {{0, 10}, {10, 4}}, {{0, 8}, {8, 6}}},
        {"a full stop and a closing quote", gb("一二三。”四五"), 8, {{0, 8}, {8, 6}}, {{0, 4}, {4, 8}, {12, 2}}},
        {"an ellipsis and a dash", gb("一二三四……——"), 8, {{0, 8}, {8, 8}}, {{0, 6}, {6, 10}}},
        {"a mark hangs where nothing can go down", gb("一……——二"), 8, {{0, 8}, {8, 4}}, {{0, 10}, {10, 2}}},
        {"marks alone are cut as ever", gb("。。。。。。"), 4, {{0, 4}, {4, 4}, {8, 4}}, {{0, 4}, {4, 4}, {8, 4}}},
        {"an ASCII comma after a letter", "abcdefgh,ij", 8, {{0, 8}, {8, 3}}, {{0, 7}, {7, 4}}},
        {"nothing to move", gb("一二三四五六七"), 8, {{0, 8}, {8, 6}}, {{0, 8}, {8, 6}}},
        {"a mark as the line's last character", gb("一二三四。"), 8, {{0, 8}, {8, 2}}, {{0, 6}, {6, 4}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wrap(c.line, c.width), c.plain) << c.what;
        EXPECT_EQ(wrapAvoiding(c.line, c.width), c.avoiding) << c.what;
    }
}
