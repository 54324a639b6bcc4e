#include "navigation/GoToTarget.h"
#include "navigation/PagePlace.h"
#include "navigation/TextSearch.h"
#include "platform/Cp936Codec.h"
#include "text/PageModel.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(SearchPattern::fromText(QString::fromUtf16(u"\U0001F600")).has_value());
    EXPECT_TRUE(SearchPattern::fromText(QStringLiteral("?")).has_value());
    const DecodedText text = book(Cp936::fromUnicode(QStringLiteral("头发 頭髮 头发")));
    std::vector<SearchPattern> both = {*SearchPattern::fromText(QStringLiteral("頭髮")),
                                       *SearchPattern::fromText(QStringLiteral("头发"))};
    EXPECT_EQ(TextSearch::findAny(text, both), (std::vector<TextHit>{{0, 0, 4}, {0, 5, 4}, {0, 10, 4}}));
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
