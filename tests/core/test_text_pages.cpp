#include "TestFiles.h"
#include "platform/BookTextCodec.h"
#include "platform/Cp936Codec.h"
#include "text/PageModel.h"
#include "text/PagePositions.h"

#include <gtest/gtest.h>

namespace {

DecodedText book(const QList<QByteArray> &lines)
{
    DecodedText text;
    const QByteArray joined = lines.join("\r\n");
    decodeText(joined, text);
    return text;
}

QList<QByteArray> numbered(int n, const QByteArray &prefix = "line ")
{
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
        out.append(prefix + QByteArray::number(i));
    return out;
}

const QByteArray kZhong("\xD6\xD0");
const PageGeometry kGeometry{600, 15, 4, {}};

} // namespace

TEST(PageModel, EmptyBookHasNoPages)
{
    PageModel m;
    EXPECT_EQ(m.paginate(book({}), kGeometry), 0);
    EXPECT_EQ(m.pageCount(), 0);
    EXPECT_EQ(m.totalChars(), 0);
    EXPECT_EQ(m.sourceLineCount(), 0);
    EXPECT_EQ(m.lastSourceLine(), -1);
}

TEST(PageModel, FortyLinesFillOnePageTheFortyFirstStartsTheNext)
{
    PageModel m;
    m.paginate(book(numbered(40)), kGeometry);
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.lineCount(0), 40);
    EXPECT_EQ(m.line(0, 39), QByteArrayView("line 39"));

    m.paginate(book(numbered(41)), kGeometry);
    ASSERT_EQ(m.pageCount(), 2);
    EXPECT_EQ(m.lineCount(0), 40);
    EXPECT_EQ(m.lineCount(1), 1);
    EXPECT_EQ(m.line(1, 0), QByteArrayView("line 40"));
    EXPECT_EQ(m.pageStart(1).SourceLine, 40);
    EXPECT_EQ(m.pageStart(1).Offset, 0);
    EXPECT_EQ(m.lastSourceLine(), 40);
}

TEST(PageModel, LongLineCrossesAPageBoundary)
{
    QList<QByteArray> lines = numbered(39);
    lines.append("a" + kZhong.repeated(100)); // 79, 80, 42 bytes
    lines.append("");
    lines.append("end");
    PageModel m;
    m.paginate(book(lines), kGeometry);
    ASSERT_EQ(m.pageCount(), 2);
    EXPECT_EQ(m.linePos(0, 39).SourceLine, 39);
    EXPECT_EQ(m.linePos(0, 39).Offset, 0);
    EXPECT_EQ(m.line(0, 39).size(), 79);
    EXPECT_EQ(m.linePos(1, 0).SourceLine, 39);
    EXPECT_EQ(m.linePos(1, 0).Offset, 79);
    EXPECT_EQ(m.line(1, 0), QByteArrayView(kZhong.repeated(40)));
    EXPECT_EQ(m.linePos(1, 1).Offset, 159);
    EXPECT_EQ(m.line(1, 1), QByteArrayView(kZhong.repeated(21)));
    // The empty last source line is one empty display line.
    ASSERT_EQ(m.lineCount(1), 4);
    EXPECT_EQ(m.linePos(1, 2).SourceLine, 40);
    EXPECT_EQ(m.linePos(1, 2).Offset, 0);
    EXPECT_EQ(m.line(1, 2).size(), 0);
    EXPECT_EQ(m.line(1, 3), QByteArrayView("end"));
}

TEST(PageModel, SecondBookReplacesTheFirstKeepingOnlyItsPageCount)
{
    PageModel m;
    EXPECT_EQ(m.paginate(book(numbered(400, "old ")), kGeometry), 0);
    ASSERT_EQ(m.pageCount(), 10);
    m.setBookmarked(2, true);
    m.setScriptMark(1, 2);
    m.setPageSize(900, 1000);

    EXPECT_EQ(m.paginate(book(numbered(100, "new ")), kGeometry), 3); // records 3..9 are gone
    ASSERT_EQ(m.pageCount(), 3);
    EXPECT_EQ(m.lineCount(2), 20);
    EXPECT_EQ(m.line(2, 19), QByteArrayView("new 99"));
    for (int p = 0; p < 3; ++p) {
        EXPECT_FALSE(m.bookmarked(p));
        EXPECT_EQ(m.scriptMark(p), 0);
        EXPECT_EQ(m.width(p), 725);
        EXPECT_EQ(m.height(p), 40 * 15 + 39 * 4 + 189);
    }
    EXPECT_EQ(m.paginate(book(numbered(500)), kGeometry), 3);
    EXPECT_EQ(m.pageCount(), 13);

    m.dropLastPage();
    EXPECT_EQ(m.pageCount(), 12);
    m.freePages();
    EXPECT_EQ(m.pageCount(), 0);
    m.dropLastPage();
    EXPECT_EQ(m.pageCount(), 0);
}

TEST(PageModel, GeometryAndResize)
{
    PageModel m;
    m.paginate(book(numbered(50)), PageGeometry{600, 15, 0, {}});
    EXPECT_EQ(m.width(0), 725);
    EXPECT_EQ(m.height(1), 789);
    EXPECT_EQ(m.topMargin(1), 92);
    EXPECT_EQ(m.bottomMargin(1), 92);
    EXPECT_EQ(m.leftMargin(0), 60);
    m.setGeometry(PageGeometry{720, 18, 6, {}});
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(m.width(p), 845);
        EXPECT_EQ(m.height(p), 40 * 18 + 39 * 6 + 189);
    }
    EXPECT_EQ(m.line(1, 9), QByteArrayView("line 49")); // nothing re-wraps
}

TEST(PageModel, TotalCharsCountsCharacters)
{
    PageModel m;
    m.paginate(book({"ab" + kZhong.repeated(2), "", kZhong}), kGeometry);
    EXPECT_EQ(m.totalChars(), 5);
    // A four-byte character is one, even beyond the BMP (two UTF-16 units).
    m.paginate(book({"a\x95\x34\xB2\x35\x81\x30\x85\x32", kZhong}), kGeometry);
    EXPECT_EQ(m.totalChars(), 4);
    // Bytes that are no well-formed character count as the converter counts them.
    const QByteArray odd[] = {"\xD6", "a\xD6", "\x81\x30", "\xFF\xFF", "\x80", "\xD6\x7F", "\xA2\xA0"};
    for (const QByteArray &line : odd) {
        m.paginate(book({line, kZhong}), kGeometry);
        EXPECT_EQ(m.totalChars(), BookText::toUnicode(line).size() + 1) << line.toHex().constData();
    }
}

TEST(PageModel, FirstTextLineSkipsBlankLinesAndKeepsTheIdeographicIndent)
{
    const QByteArray indent("\xA1\xA1\xA1\xA1");
    PageModel m;
    m.paginate(book({"", " \t ", indent + "\xB5\xDA\xD2\xBB\xD5\xC2  ", "x"}), kGeometry);
    EXPECT_EQ(m.firstTextLine(0), indent + "\xB5\xDA\xD2\xBB\xD5\xC2");
    m.paginate(book({"", "   "}), kGeometry);
    EXPECT_EQ(m.firstTextLine(0), QByteArray());
}

TEST(PageModel, ReplaceLinesKeepsPositions)
{
    PageModel m;
    m.paginate(book(numbered(45)), kGeometry);
    const QList<QByteArray> before = m.lines(1);
    QList<QByteArray> other;
    for (int i = 0; i < 5; ++i)
        other.append(kZhong.repeated(i));
    EXPECT_FALSE(m.replaceLines(1, other.mid(1)));
    EXPECT_EQ(m.lines(1), before);
    ASSERT_TRUE(m.replaceLines(1, other));
    EXPECT_EQ(m.lines(1), other);
    EXPECT_EQ(m.linePos(1, 3).SourceLine, 43);
    EXPECT_EQ(m.line(0, 39), QByteArrayView("line 39")); // the page before is untouched
    // A new book shows its own text again.
    m.paginate(book(numbered(45)), kGeometry);
    EXPECT_EQ(m.lines(1), before);
}

TEST(PageModel, NovelDisplayLinesCoverEverySourceLineGapFree)
{
    QTemporaryDir dir;
    const QByteArray utf8 = TestFiles::novelUtf8();
    DecodedText text;
    ASSERT_EQ(loadTextFile(TestFiles::write(dir, QStringLiteral("novel.txt"), utf8), text), 3);
    const QList<QByteArray> source = text.lines();
    // The characters of the book as UTF-16 code units, line breaks left out.
    const qint64 chars = QString::fromUtf8(utf8).remove(u'\r').remove(u'\n').size();
    PageModel m;
    m.paginate(text, kGeometry);
    QList<QByteArray> rebuilt(source.size());
    int lastLine = -1;
    for (int p = 0; p < m.pageCount(); ++p) {
        ASSERT_EQ(m.lineCount(p), p + 1 < m.pageCount() ? 40 : m.lineCount(p));
        for (int n = 0; n < m.lineCount(p); ++n) {
            const LinePosition pos = m.linePos(p, n);
            const QByteArrayView l = m.line(p, n);
            ASSERT_LE(l.size(), 80);
            ASSERT_TRUE(pos.SourceLine == lastLine || pos.SourceLine == lastLine + 1);
            ASSERT_EQ(pos.Offset, rebuilt[pos.SourceLine].size()); // no gap, no overlap
            rebuilt[pos.SourceLine] += l.toByteArray();
            lastLine = pos.SourceLine;
        }
    }
    EXPECT_EQ(rebuilt, source);
    EXPECT_GT(m.pageCount(), 300);
    EXPECT_EQ(m.totalChars(), chars);
    // The model is the text plus a few bytes a page: a page's lines are cut again when asked for.
    EXPECT_LE(m.memoryUse(), text.memoryUse() + m.pageCount() * 64);
}

// A book of 80 short lines, then one line of 200 bytes (three display lines) crossing no page
// boundary, then 40 more: pages start at lines 0, 40, 80 and 81/offset 80 is inside page 2.
TEST(PageModel, PageAtFindsThePageHoldingEachPlace)
{
    QList<QByteArray> lines = numbered(80);
    lines.append(QByteArray(200, 'x'));
    lines.append(numbered(40, "tail "));
    PageModel m;
    m.paginate(book(lines), kGeometry);
    ASSERT_EQ(m.pageCount(), 4); // 80 + 3 + 40 display lines
    ASSERT_EQ(m.pageStart(3).SourceLine, 118);
    ASSERT_EQ(m.pageStart(3).Offset, 0);
    struct Case
    {
        LinePosition place;
        int page;
        int line;
    };
    const Case cases[] = {
        {{0, 0}, 0, 0},    // the first line
        {{0, 39}, 0, 39},  // the last line of the first page
        {{0, 40}, 1, 0},   // the first line of the second
        {{5, 40}, 1, 0},   // inside it
        {{0, 80}, 2, 0},   // the long line starts page 2
        {{79, 80}, 2, 0},  // its first display line
        {{80, 80}, 2, 1},  // its second
        {{199, 80}, 2, 2}, // its third
        {{0, 117}, 2, 39}, // the last line of page 2
        {{0, 118}, 3, 0},  // page boundary
        {{3, 119}, 3, 1},  // inside the last page
        {{0, 120}, 3, 2},  // the last line
        {{0, 121}, 3, 2},  // beyond the book: the last page, its last line
        {{0, 5000}, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place.SourceLine * 1000 + c.place.Offset);
        EXPECT_EQ(m.pageAt(c.place), c.page);
        EXPECT_EQ(m.lineAt(c.page, c.place), c.line);
    }
    EXPECT_EQ(PageModel().pageAt(LinePosition{0, 0}), -1);
}

namespace {

// The first and last characters of a display line.
QString firstCharacter(QByteArrayView line)
{
    const QString text = BookText::toUnicode(line);
    return text.isEmpty() ? QString() : QString(text.front());
}
QString lastCharacter(QByteArrayView line)
{
    const QString text = BookText::toUnicode(line);
    return text.isEmpty() ? QString() : QString(text.back());
}

} // namespace

// A book laid out at other widths, with and without the marks kept off the edges: every byte on
// exactly one display line, no line wider than the width, no cut line starting with a closing mark
// or ending with an opening one, and the places bookmarks keep still found on the page that shows
// them; laid out at 80 again, the pages are those of the first layout.
TEST(PageModel, RewrapAtOtherWidthsKeepsEveryByteAndEveryPlace)
{
    QTemporaryDir dir;
    DecodedText text;
    ASSERT_EQ(loadTextFile(TestFiles::write(dir, QStringLiteral("novel.txt"), TestFiles::novelUtf8(7)), text), 3);
    const QList<QByteArray> source = text.lines();
    PageModel m;
    m.paginate(std::move(text), kGeometry);
    QList<LinePosition> marks;
    for (int p = 3; p < m.pageCount(); p += 37)
        marks.append(m.pageStart(p));
    ASSERT_GT(marks.size(), 5);
    const QVector<PageStart> startsAt80 = PagePositions::starts(m);
    const QString closing = QStringLiteral("，。、；：？！）》」』】〕…—”’");
    const QString opening = QStringLiteral("（《「『【〔“‘");

    for (const bool avoid : {false, true}) {
        for (const int width : {40, 56, 80, 120}) {
            PageGeometry geometry = kGeometry;
            geometry.wrap = WrapRules{width, avoid};
            m.rewrap(geometry);
            ASSERT_EQ(m.wrapRules(), geometry.wrap);
            QList<QByteArray> rebuilt(source.size());
            int badEdges = 0;
            int moved = 0;
            int hung = 0;
            for (int p = 0; p < m.pageCount(); ++p) {
                ASSERT_EQ(m.lineCount(p), p + 1 < m.pageCount() ? 40 : m.lineCount(p));
                for (int n = 0; n < m.lineCount(p); ++n) {
                    const LinePosition pos = m.linePos(p, n);
                    const QByteArrayView l = m.line(p, n);
                    ASSERT_LE(BookText::columnCount(l), avoid ? width + 2 : width) << width;
                    if (BookText::columnCount(l) > width)
                        ++hung;
                    ASSERT_EQ(pos.Offset, rebuilt[pos.SourceLine].size()) << width; // no gap, no overlap
                    rebuilt[pos.SourceLine] += l.toByteArray();
                    const bool cutAfter = pos.Offset + l.size() < source[pos.SourceLine].size();
                    if (pos.Offset > 0 && closing.contains(firstCharacter(l)))
                        ++badEdges;
                    if (cutAfter && opening.contains(lastCharacter(l)))
                        ++badEdges;
                    if (cutAfter && BookText::columnCount(l) < width - 1)
                        ++moved;
                }
            }
            ASSERT_EQ(rebuilt, source) << width;
            if (avoid) {
                EXPECT_EQ(badEdges, 0) << width;
                EXPECT_GT(moved, 0) << width;
                EXPECT_LT(hung, moved / 10) << width; // hanging is the rare way out
            } else {
                EXPECT_GT(badEdges, 0) << width; // the plain rule cuts anywhere
            }
            for (const LinePosition mark : marks) {
                const int page = m.pageAt(mark);
                const int line = m.lineAt(page, mark);
                const LinePosition at = m.linePos(page, line);
                ASSERT_EQ(at.SourceLine, mark.SourceLine) << width;
                ASSERT_LE(at.Offset, mark.Offset) << width;
                ASSERT_LT(mark.Offset, at.Offset + qsizetype(m.line(page, line).size()) + (mark.Offset == 0 ? 1 : 0))
                    << width;
            }
        }
    }
    m.rewrap(kGeometry);
    const QVector<PageStart> again = PagePositions::starts(m);
    ASSERT_EQ(again.size(), startsAt80.size());
    for (qsizetype i = 0; i < again.size(); ++i) {
        ASSERT_EQ(again[i].offset, startsAt80[i].offset) << i;
        ASSERT_EQ(again[i].sourceLine, startsAt80[i].sourceLine) << i;
    }
}
