#include "TestFiles.h"
#include "platform/BookBytes.h"
#include "platform/Cp936Codec.h"
#include "text/FarPages.h"
#include "text/LayoutGrowth.h"
#include "text/LineSplitter.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A code page 936 book with what moves page starts about: CR LF, LF and CR breaks, empty lines, lines
// of many display lines (pages that start inside a line) and closing marks where lines are cut.
QByteArray varietyBook()
{
    QByteArray book = Cp936::fromUnicode(TestFiles::novelText(60000, 3));
    const QByteArray longLine = Cp936::fromUnicode(QString(1500, QChar(0x4E2D)) + QStringLiteral("，。”"));
    QByteArray mixed;
    for (int i = 0; i < 40; ++i)
        mixed += longLine + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n\r\n");
    return mixed + book + mixed + book;
}

struct MappedBook
{
    std::shared_ptr<const BookBytes> bytes;
    PageModel whole;
};

MappedBook mapped(const QTemporaryDir &dir, const QByteArray &book, const PageGeometry &geometry)
{
    MappedBook m;
    EXPECT_EQ(BookBytes::open(TestFiles::write(dir, QStringLiteral("book.txt"), book), m.bytes), BookBytes::Status::Ok);
    DecodedText text;
    EXPECT_EQ(decodeBook(m.bytes, text), EncodingAnsi);
    m.whole.paginate(std::move(text), geometry);
    return m;
}

LeftPlace placeOf(const PageModel &whole, int page)
{
    const LinePosition start = whole.pageStart(page);
    return {page, start, whole.text().lineStart(start.SourceLine), whole.pageCount(), whole.wrapRules()};
}

// The book split in stretches as the loader hands it out.
std::vector<LayoutGrowth> growthsOf(const BookBytes &bytes, const WrapRules &wrap, qsizetype stretch)
{
    std::vector<LayoutGrowth> growths;
    DisplayLines lines(wrap, PageModel::LinesPerPage);
    LineSplitter splitter(bytes.size(), &lines, kLongestLine);
    for (qsizetype end = 0; end < bytes.size();) {
        end = std::min(bytes.size(), end + stretch);
        splitter.split(bytes.data(), end, end == bytes.size());
        LayoutGrowth g;
        g.bounds = splitter.takeBoundsSoFar();
        g.endBound = splitter.endBound();
        g.pageStarts = lines.takePositions();
        g.lineCount = lines.lineCount();
        g.totalChars = lines.totalChars();
        g.last = end == bytes.size();
        growths.push_back(std::move(g));
    }
    return growths;
}

} // namespace

// Pages laid out from the place a book was left are the pages the whole book has there, line for line
// and place for place, for pages starting at a line or inside one, by either rule, to the book's end.
TEST(FarPages, PagesLaidOutFromTheirPlaceAreTheBooksOwn)
{
    QTemporaryDir dir;
    for (const bool avoidPunct : {false, true}) {
        const PageGeometry geometry{600, 15, 0, WrapRules{80, avoidPunct}};
        const MappedBook book = mapped(dir, varietyBook(), geometry);
        const int count = book.whole.pageCount();
        ASSERT_GT(count, 40);
        int insideALine = 0;
        for (int page = 1; page < count; page += 7) {
            const LeftPlace place = placeOf(book.whole, page);
            insideALine += place.start.Offset > 0 ? 1 : 0;
            const std::unique_ptr<FarPages> far = FarLayout::layOut(book.bytes, place, geometry);
            ASSERT_NE(far, nullptr) << page;
            EXPECT_EQ(far->firstPage, page);
            EXPECT_GE(far->pages.pageCount(), std::min(3, count - page)) << page;
            EXPECT_LE(far->pages.pageCount(), count - page) << page;
            for (int i = 0; i < far->pages.pageCount(); ++i) {
                EXPECT_EQ(far->pages.lines(i), book.whole.lines(page + i)) << page << '+' << i;
                for (int n = 0; n < far->pages.lineCount(i); ++n)
                    ASSERT_EQ(far->toBook(far->pages.linePos(i, n)), book.whole.linePos(page + i, n));
            }
        }
        EXPECT_GT(insideALine, 2) << "no page started inside a line";
        // The last page, alone.
        const std::unique_ptr<FarPages> last = FarLayout::layOut(book.bytes, placeOf(book.whole, count - 1), geometry);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->pages.lines(0), book.whole.lines(count - 1));
    }
}

// A place that does not fit the file or the rules lays nothing out.
TEST(FarPages, APlaceThatDoesNotFitTheFileLaysOutNothing)
{
    QTemporaryDir dir;
    const PageGeometry geometry;
    const MappedBook book = mapped(dir, varietyBook(), geometry);
    const LeftPlace good = placeOf(book.whole, 30);
    ASSERT_GT(good.lineStart, 0);
    ASSERT_NE(FarLayout::layOut(book.bytes, good, geometry), nullptr);
    struct Case
    {
        const char *what;
        LeftPlace place;
        PageGeometry geometry;
    };
    const qsizetype lineLength = book.whole.text().lineLength(good.start.SourceLine);
    const auto with = [&](auto change) {
        LeftPlace p = good;
        change(p);
        return p;
    };
    LeftPlace nearEnd = placeOf(book.whole, book.whole.pageCount() - 2);
    nearEnd.pageCount += 5;
    const Case cases[] = {
        {"line start after no break", with([](LeftPlace &p) { p.lineStart += 1; }), geometry},
        {"offset past its line", with([&](LeftPlace &p) { p.start.Offset = int(lineLength) + 2; }), geometry},
        {"past the file", with([&](LeftPlace &p) { p.lineStart = book.bytes->size() + 10; }), geometry},
        {"first line at a later byte", with([](LeftPlace &p) { p.start.SourceLine = 0; }), geometry},
        {"other rules", good, PageGeometry{600, 15, 0, WrapRules{80, true}}},
        {"other width", good, PageGeometry{600, 15, 0, WrapRules{60, false}}},
        {"first page", with([](LeftPlace &p) { p.page = 0; }), geometry},
        {"fewer pages than it holds", with([](LeftPlace &p) { p.pageCount = p.page + 2; }), geometry},
        {"more pages than the book has", nearEnd, geometry},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FarLayout::layOut(book.bytes, c.place, c.geometry), nullptr) << c.what;
}

// The variety book, laid out whole and split in stretches as the loader hands it out; far pages at
// its middle.
class GrowingBook : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    const PageGeometry geometry;
    const MappedBook book = mapped(dir, varietyBook(), geometry);
    const int count = book.whole.pageCount();
    const int far = count / 2;
    const std::vector<LayoutGrowth> growths = growthsOf(*book.bytes, geometry.wrap, 64 * 1024);
};

// A growing model with far pages has the book's page count at once: its far pages show their lines,
// those between show none until the split reaches them; then it is the book laid out whole.
TEST_F(GrowingBook, ShowsItsFarPagesUntilTheSplitReachesThem)
{
    ASSERT_GT(growths.size(), 4u);

    PageModel model;
    model.startGrowing(book.bytes, geometry);
    model.grow(growths[0], geometry);
    const int first = model.pageCount();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, far - 5);
    std::unique_ptr<FarPages> farPages = FarLayout::layOut(book.bytes, placeOf(book.whole, far), geometry);
    ASSERT_NE(farPages, nullptr);
    const int after = far + farPages->pages.pageCount(); // the first page after them
    ASSERT_LT(after, count - 1);
    ASSERT_TRUE(model.setFarPages(std::move(farPages), geometry));
    EXPECT_EQ(model.pageCount(), count);
    EXPECT_EQ(model.laidOutPages(), first);
    EXPECT_TRUE(model.hasPagesAhead());
    for (const int page : {far, far + 1, after - 1})
        EXPECT_EQ(model.lines(page), book.whole.lines(page)) << page;
    for (const int page : {first, far - 1, after, count - 1}) {
        EXPECT_EQ(model.lineCount(page), 0) << page;
        EXPECT_EQ(model.firstTextLine(page), QByteArray()) << page;
    }
    EXPECT_EQ(model.pageAt(book.whole.pageStart(far)), far);
    EXPECT_EQ(model.pageAt(book.whole.linePos(far + 1, 7)), far + 1);
    EXPECT_EQ(model.lineAt(far + 1, book.whole.linePos(far + 1, 7)), 7);
    EXPECT_TRUE(model.knows(book.whole.linePos(after - 1, 39)));
    EXPECT_FALSE(model.knows(book.whole.pageStart(after)));
    EXPECT_FALSE(model.knows(book.whole.pageStart(far - 1)));
    EXPECT_GE(model.lastSourceLine(), book.whole.pageStart(after - 1).SourceLine);
    // Shown in another script, a page with no lines yet converts again once it has them; a far page
    // keeps what it showed.
    EXPECT_TRUE(model.replaceLines(far - 1, {}));
    EXPECT_TRUE(model.replaceLines(far, QList<QByteArray>(40, "converted")));

    for (size_t k = 1; k < growths.size(); ++k) {
        ASSERT_TRUE(model.keepsPagesAhead(growths[k])) << k;
        model.grow(growths[k], geometry);
        ASSERT_EQ(model.pageCount(), count) << k;
        if (model.laidOutPages() <= far) {
            EXPECT_EQ(model.lines(far + 1), book.whole.lines(far + 1)) << k;
        }
    }
    EXPECT_FALSE(model.isGrowing());
    EXPECT_FALSE(model.hasPagesAhead());
    EXPECT_EQ(model.laidOutPages(), count);
    EXPECT_EQ(model.lines(far - 1), book.whole.lines(far - 1));
    EXPECT_EQ(model.lines(far), QList<QByteArray>(40, "converted"));
    for (const int page : {0, first, far + 1, after, count - 1})
        EXPECT_EQ(model.lines(page), book.whole.lines(page)) << page;
}

// Far pages the split contradicts (another page index, a book of another length) are found out as the
// split reaches them, and go.
TEST_F(GrowingBook, FindsOutFarPagesTheSplitContradicts)
{
    struct Case
    {
        const char *what;
        int page;      // where the far pages are put
        int pageCount; // the pages the book is said to have
    };
    for (const Case &c : {Case{"a page later", far + 1, count}, Case{"a page sooner", far - 1, count},
                          Case{"longer", far, count + 1}, Case{"shorter", far, count - 1}}) {
        PageModel model;
        model.startGrowing(book.bytes, geometry);
        model.grow(growths[0], geometry);
        LeftPlace place = placeOf(book.whole, far);
        place.page = c.page;
        place.pageCount = c.pageCount;
        ASSERT_TRUE(model.setFarPages(FarLayout::layOut(book.bytes, place, geometry), geometry)) << c.what;
        size_t k = 1;
        while (k < growths.size() && model.keepsPagesAhead(growths[k]))
            model.grow(growths[k++], geometry);
        ASSERT_LT(k, growths.size()) << c.what << ": never found out";
        model.dropPagesAhead();
        EXPECT_FALSE(model.hasPagesAhead());
        EXPECT_EQ(model.pageCount(), model.laidOutPages()) << c.what;
        for (; k < growths.size(); ++k)
            model.grow(growths[k], geometry);
        EXPECT_EQ(model.pageCount(), count) << c.what;
        EXPECT_EQ(model.lines(far), book.whole.lines(far)) << c.what;
    }
}
