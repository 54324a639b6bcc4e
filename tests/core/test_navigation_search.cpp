#include "navigation/GoToTarget.h"
#include "navigation/HitList.h"
#include "navigation/PagePlace.h"
#include "navigation/SearchResultModel.h"
#include "navigation/TextSearch.h"
#include "platform/Cp936Codec.h"
#include "text/PageModel.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace {

DecodedText book(const QByteArray &cp936)
{
    DecodedText text;
    decodeText(cp936, text);
    return text;
}

std::vector<TextHit> find(const QByteArray &cp936, const QString &query)
{
    const std::optional<SearchPattern> pattern = SearchPattern::fromText(query);
    if (!pattern)
        return {};
    return TextSearch::findAll(book(cp936), *pattern);
}

// The hits of patterns found the slow way: every character boundary of every line tried, a
// pattern's hits not overlapping, one hit kept where patterns' hits start at the same place.
std::vector<TextHit> reference(const DecodedText &text, const std::vector<QByteArray> &patterns)
{
    std::vector<std::pair<TextHit, size_t>> all;
    for (size_t p = 0; p < patterns.size(); ++p) {
        const QByteArray folded = patterns[p].toLower();
        for (int k = 0; k < text.lineCount(); ++k) {
            const QByteArrayView line = text.line(k);
            for (qsizetype i = 0; i < line.size();) {
                if (line.sliced(i).first(std::min(line.size() - i, folded.size())).toByteArray().toLower() == folded) {
                    all.push_back({{k, int(i), int(folded.size())}, p});
                    i += folded.size();
                } else {
                    i += Cp936::isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
                }
            }
        }
    }
    auto place = [](const std::pair<TextHit, size_t> &h) {
        return std::tuple(h.first.sourceLine, h.first.offset, h.second);
    };
    std::sort(all.begin(), all.end(), [&](const auto &a, const auto &b) { return place(a) < place(b); });
    std::vector<TextHit> hits;
    for (const auto &[hit, p] : all) {
        if (hits.empty() || hits.back().sourceLine != hit.sourceLine || hits.back().offset != hit.offset)
            hits.push_back(hit);
    }
    return hits;
}

} // namespace

TEST(TextSearch, MatchesOnlyAtCharacterBoundaries)
{
    // 啊 is B0 A1. 职 (D6 B0) followed by 、 (A1 A2) holds B0 A1 across the two characters, at an
    // odd offset; so does a run of lead-range pairs ending in B0 before A1 xx.
    const QByteArray zhi("\xD6\xB0"), dun("\xA1\xA2"), a("\xB0\xA1");
    const QByteArray line1 = zhi + dun + "x" + a;                            // the real one at byte 5
    const QByteArray line2 = QByteArray("\xC4\xE3") + zhi + dun + zhi + dun; // never
    const std::vector<TextHit> hits = find(line1 + "\r\n" + line2 + "\r\n" + a + a, QStringLiteral("啊"));
    const std::vector<TextHit> expected = {{0, 5, 2}, {2, 0, 2}, {2, 2, 2}};
    EXPECT_EQ(hits, expected);
}

TEST(TextSearch, AsciiLettersFoldButTrailBytesDoNot)
{
    // 81 41 is one character whose trail byte has the value of "A".
    const QByteArray text = QByteArray("\x81\x41") + "xa" + QByteArray("\x81\x61") + "A" + "\r\nCHAPTER chapter";
    EXPECT_EQ(find(text, QStringLiteral("a")), (std::vector<TextHit>{{0, 3, 1}, {0, 6, 1}, {1, 2, 1}, {1, 10, 1}}));
    EXPECT_EQ(find(text, QStringLiteral("Chapter")), (std::vector<TextHit>{{1, 0, 7}, {1, 8, 7}}));
    // The character itself is found, and "丄" (81 41) is not "丄" with its trail byte folded.
    EXPECT_EQ(find(text, QString::fromUtf16(u"\u4E04")), (std::vector<TextHit>{{0, 0, 2}}));
    EXPECT_EQ(find(text, QString::fromUtf16(u"\u4E64")), (std::vector<TextHit>{{0, 4, 2}}));
}

TEST(TextSearch, HitsStayInsideSourceLinesRunOverWrapsAndDoNotOverlap)
{
    QByteArray longLine(78, 'x');
    longLine += "needle";
    longLine += QByteArray(30, 'y');
    const QByteArray text = longLine + "\r\nab\r\ncd\r\naaaa";
    const DecodedText decoded = book(text);
    EXPECT_EQ(find(text, QStringLiteral("needle")), (std::vector<TextHit>{{0, 78, 6}}));
    EXPECT_TRUE(find(text, QStringLiteral("abcd")).empty());
    EXPECT_EQ(find(text, QStringLiteral("aa")).size(), 2u);

    PageModel pages;
    pages.paginate(book(text), PageGeometry{});
    EXPECT_EQ(PagePlace::lineOf(pages, 0, 0, 78), 0); // starts on the first display line of line 0
    EXPECT_EQ(PagePlace::lineOf(pages, 0, 0, 80), 1); // and runs into the second
}

TEST(TextSearch, EmptyOrUnholdableQueriesFindNothingAndVariantsMerge)
{
    EXPECT_FALSE(SearchPattern::fromText(QString()).has_value());
    EXPECT_FALSE(SearchPattern::fromText(QStringView(u"\xD800")).has_value()); // no book text holds it
    EXPECT_TRUE(SearchPattern::fromText(QString::fromUtf16(u"\U0001F600")).has_value());
    EXPECT_TRUE(SearchPattern::fromText(QStringLiteral("?")).has_value());
    const DecodedText text = book(Cp936::fromUnicode(QStringLiteral("头发 頭髮 头发")));
    std::vector<SearchPattern> both = {*SearchPattern::fromText(QStringLiteral("頭髮")),
                                       *SearchPattern::fromText(QStringLiteral("头发"))};
    EXPECT_EQ(TextSearch::findAny(text, both), (std::vector<TextHit>{{0, 0, 4}, {0, 5, 4}, {0, 10, 4}}));
}

TEST(HitList, CountsEveryHitButHoldsThePlacesOfABoundedFew)
{
    // About 39,000 hits of two patterns that overlap each other, among double-byte characters.
    QByteArray cp936;
    for (int i = 0; i < 3000; ++i) {
        cp936 += QByteArray(i % 7, 'x') + Cp936::fromUnicode(QStringLiteral("宝玉")) + "ABab" +
                 QByteArray(i % 13, 'b') + "aBaBaB" + (i % 100 == 0 ? QByteArray(60000, 'z') : QByteArray("abab")) +
                 "\r\n";
    }
    const auto text = std::make_shared<const DecodedText>(book(cp936));
    const std::vector<QByteArray> queries = {"ab", "BA"};
    const std::vector<TextHit> expected = reference(*text, queries);
    ASSERT_GT(expected.size(), size_t(HitList::kMostHeld) * 30);
    std::vector<SearchPattern> patterns;
    for (const QByteArray &q : queries)
        patterns.push_back(*SearchPattern::fromBookText(q));
    EXPECT_EQ(TextSearch::findAny(*text, patterns), expected);

    HitList list(text, patterns);
    ASSERT_TRUE(list.complete());
    ASSERT_EQ(list.count(), qint64(expected.size()));
    EXPECT_LE(list.held(), HitList::kMostHeld);
    const qint64 n = list.count();
    // Forward through all of them, back over a stretch, and jumps about the list.
    for (qint64 i = 0; i < n; ++i)
        ASSERT_EQ(list.at(i), expected[size_t(i)]) << i;
    for (qint64 i = n - 1; i >= n - 3 * HitList::kWindow; --i)
        ASSERT_EQ(list.at(i), expected[size_t(i)]) << i;
    for (qint64 i : {qint64(0), n / 2, qint64(7), n - 1, n / 3, n / 3 - 1, qint64(HitList::kWindow)})
        ASSERT_EQ(list.at(i), expected[size_t(i)]) << i;
    EXPECT_LE(list.held(), HitList::kMostHeld);

    // The first hit at or after a place, wherever the window stands.
    auto before = [](const TextHit &h, std::pair<int, int> p) { return std::pair(h.sourceLine, h.offset) < p; };
    for (const auto &[line, offset] : std::vector<std::pair<int, int>>{
             {0, 0}, {0, 3}, {1500, 0}, {1500, 9}, {2999, 0}, {2999, 40}, {3000, 0}, {100, 60010}, {3, 1}}) {
        const qint64 want =
            std::lower_bound(expected.begin(), expected.end(), std::pair(line, offset), before) - expected.begin();
        EXPECT_EQ(list.firstFrom(line, offset), want) << line << ":" << offset;
        list.at((want * 7919) % n); // move the window away
    }
    EXPECT_LE(list.held(), HitList::kMostHeld);

    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(HitList(text, patterns, &cancelled).complete());
}

TEST(TextSearch, HitsAreHandedOverOneAtATimeInOrder)
{
    const DecodedText text = book("one two one\r\nTWO ONE");
    const std::vector<SearchPattern> patterns = {*SearchPattern::fromText(QStringLiteral("one")),
                                                 *SearchPattern::fromText(QStringLiteral("two"))};
    std::vector<TextHit> seen;
    EXPECT_TRUE(TextSearch::forEach(text, patterns, [&](const TextHit &hit) {
        seen.push_back(hit);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<TextHit>{{0, 0, 3}, {0, 4, 3}, {0, 8, 3}, {1, 0, 3}, {1, 4, 3}}));
    // Stopped by the taker after two.
    seen.clear();
    EXPECT_FALSE(TextSearch::forEach(text, patterns, [&](const TextHit &hit) {
        seen.push_back(hit);
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(PagePlace, PlacesFallOnThePageHoldingThem)
{
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    PageModel pages;
    pages.paginate(book(text), PageGeometry{});
    EXPECT_EQ(PagePlace::pageOf(pages, 0), 0);
    EXPECT_EQ(PagePlace::pageOf(pages, 39), 0);
    EXPECT_EQ(PagePlace::pageOf(pages, 40), 1);
    EXPECT_EQ(PagePlace::pageOf(pages, 99, 3), 2);
    EXPECT_EQ(PagePlace::lineOf(pages, 2, 85, 0), 5);
    EXPECT_EQ(PagePlace::pageOf(PageModel(), 3), -1);
}

TEST(GoToTarget, PageNumbersAndPercentagesWithinTheBook)
{
    struct Case
    {
        const char16_t *input;
        int page;
    };
    const Case cases[] = {{u"1", 0},        {u" 250 ", 249}, {u"500", 499}, {u"0%", 0},    {u"50%", 249},
                          {u"50.5 %", 252}, {u"100%", 499},  {u"１%", -1},  {u"0", -1},    {u"501", -1},
                          {u"-3", -1},      {u"abc", -1},    {u"", -1},     {u"101%", -1}, {u"50％", 249}};
    for (const Case &c : cases) {
        const GoToTarget target = GoToTarget::parse(QString::fromUtf16(c.input), 500);
        EXPECT_EQ(target.page, c.page) << QString::fromUtf16(c.input).toStdString();
        EXPECT_EQ(target.error.isEmpty(), c.page >= 0);
    }
    EXPECT_FALSE(GoToTarget::parse(QStringLiteral("1"), 0).error.isEmpty());
}

// The first hits are handed out as the scan goes, a stretch of the text at a time: the results list
// fills while the search runs, with at most kMostFound of them.
TEST(HitList, TheFirstHitsAreHandedOutAsTheScanGoes)
{
    QByteArray text;
    for (int i = 0; i < 6000; ++i)
        text += "ab x " + QByteArray(40, 'y') + "\r\n"; // one hit a line, about 300 KB
    auto decoded = std::make_shared<const DecodedText>(book(text));
    const std::vector<SearchPattern> patterns{*SearchPattern::fromText(QStringLiteral("x"))};
    std::vector<std::vector<TextHit>> handed;
    const HitList hits(decoded, patterns, nullptr, [&](std::vector<TextHit> some) { handed.push_back(some); });
    EXPECT_EQ(hits.count(), 6000);
    ASSERT_GE(handed.size(), 2u); // more than one stretch
    std::vector<TextHit> all;
    for (const std::vector<TextHit> &some : handed)
        all.insert(all.end(), some.begin(), some.end());
    ASSERT_EQ(qsizetype(all.size()), HitList::kMostFound);
    const std::vector<TextHit> first = TextSearch::findAll(*decoded, patterns.front());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), first.begin()));
}

// Each row of the results: the page and the text around the hit, the hit bold; the first rows
// while the search runs, every hit once it has finished.
TEST(SearchResults, RowsGiveThePageAndTheTextAroundTheHitInBold)
{
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines[5] = QStringLiteral("宝玉来了");
    lines[50] =
        QStringLiteral("一二三四五六七八九十一二三四五六七八九十宝玉<来>一二三四五六七八九十一二三四五六七八九十。");
    lines[100] = QStringLiteral("宝玉");
    auto text = std::make_shared<const DecodedText>(book(Cp936::fromUnicode(lines.join(QStringLiteral("\r\n")))));
    PageModel pages;
    pages.paginate(*text, PageGeometry{});
    SearchResultModel results(pages);
    results.start(text);
    EXPECT_EQ(results.rowCount(), 0);
    const std::vector<SearchPattern> patterns{*SearchPattern::fromText(QStringLiteral("宝玉"))};
    const std::vector<TextHit> all = TextSearch::findAll(*text, patterns.front());
    ASSERT_EQ(all.size(), 3u);
    results.append({all[0]});
    EXPECT_EQ(results.rowCount(), 1);
    results.finish(std::make_shared<HitList>(text, patterns));
    ASSERT_EQ(results.rowCount(), 3);
    auto cell = [&](int row, int column) { return results.data(results.index(row, column), Qt::DisplayRole); };
    EXPECT_EQ(cell(0, 0).toInt(), 1);
    EXPECT_EQ(cell(1, 0).toInt(), 2);
    EXPECT_EQ(cell(2, 0).toInt(), 3);
    EXPECT_EQ(cell(0, 1).toString(), QStringLiteral("<b>宝玉</b>来了"));
    // Twelve characters before (the cut marked), the twenty-four after up to the line's end; text is escaped.
    EXPECT_EQ(
        cell(1, 1).toString(),
        QStringLiteral("…九十一二三四五六七八九十<b>宝玉</b>&lt;来&gt;一二三四五六七八九十一二三四五六七八九十。"));
    EXPECT_EQ(cell(2, 1).toString(), QStringLiteral("<b>宝玉</b>"));
    EXPECT_EQ(results.hit(1), all[1]);
    results.clear();
    EXPECT_EQ(results.rowCount(), 0);
}
