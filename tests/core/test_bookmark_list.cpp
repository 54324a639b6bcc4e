/*
 * Follows the marked pages as a Qt model and as the mark source of a page model. Each test changes
 * a BookmarkList through add, remove or reset, then compares what it holds with the sorted page
 * numbers it should hold. Where signals matter, a Recorder connected to the same list turns them
 * into short strings, so their order is checked as well as their number. The last test hands the
 * list to a PageModel and makes changes from both sides, since the two share one set of marks.
 */
#include "reader/BookmarkList.h"
#include "text/PageModel.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// What a list tells its observers, in order: "+row" / "-row" for rows inserted and removed,
// "reset" for a reset, "mark page" for each changed mark.
struct Recorder
{
    std::vector<std::string> events;
    // The slots capture this, so a Recorder must stay where it was built and be alive whenever the
    // list changes. The tests declare it after the list and never copy it.
    explicit Recorder(BookmarkList &list)
    {
        QObject::connect(&list, &BookmarkList::rowsInserted, &list, [this](const QModelIndex &, int first, int) {
            events.push_back("+" + std::to_string(first));
        });
        QObject::connect(&list, &BookmarkList::rowsRemoved, &list, [this](const QModelIndex &, int first, int) {
            events.push_back("-" + std::to_string(first));
        });
        QObject::connect(&list, &BookmarkList::modelReset, &list, [this] { events.push_back("reset"); });
        QObject::connect(&list, &BookmarkList::markChanged, &list,
                         [this](int page) { events.push_back("mark " + std::to_string(page)); });
    }
    std::vector<std::string> take()
    {
        // Empties the log while returning it, so the next check sees only what happened since this
        // call.
        return std::exchange(events, {});
    }
};

// Goes through index() and data() as a view would, so comparing it with pages() shows that the
// rows and the page list agree.
QList<int> rowsOf(const BookmarkList &list)
{
    QList<int> pages;
    for (int row = 0; row < list.rowCount(); ++row)
        pages << list.data(list.index(row), BookmarkList::PageRole).toInt();
    return pages;
}

} // namespace

TEST(BookmarkList, KeepsPagesInOrderAndSignalsEachChange)
{
    BookmarkList list;
    list.setFirstLineSource([](int page) { return QStringLiteral("line %1").arg(page * 40); });
    Recorder seen(list);

    // 11 takes row 0, 2 goes before it at row 0, and 6 lands between them at row 1. Each row
    // signal comes before its mark signal.
    EXPECT_TRUE(list.add(11));
    EXPECT_TRUE(list.add(2));
    EXPECT_TRUE(list.add(6));
    EXPECT_EQ(seen.take(), (Events{"+0", "mark 11", "+0", "mark 2", "+1", "mark 6"}));
    EXPECT_EQ(rowsOf(list), (QList<int>{2, 6, 11}));
    EXPECT_EQ(list.pages(), (QList<int>{2, 6, 11}));
    // Page numbers count from 0 but captions from 1: page 6 shows as 007, while the source still
    // receives 6 and returns 6 * 40 = 240.
    EXPECT_EQ(list.data(list.index(1), Qt::DisplayRole).toString(), QStringLiteral("第007 页 (line 240)"));
    EXPECT_TRUE(list.contains(6));
    EXPECT_FALSE(list.contains(7));

    // A page marked already, a mark that is not there, a negative page: nothing happens.
    EXPECT_FALSE(list.add(6));
    EXPECT_FALSE(list.remove(7));
    EXPECT_FALSE(list.add(-1));
    EXPECT_TRUE(seen.take().empty());

    EXPECT_TRUE(list.remove(6));
    EXPECT_EQ(seen.take(), (Events{"-1", "mark 6"}));
    EXPECT_EQ(list.pages(), (QList<int>{2, 11}));
}

TEST(BookmarkList, CaptionsKeepTheTextTheyWereMadeWith)
{
    BookmarkList list;
    list.setFirstLineSource([](int) { return QStringLiteral("头发后来"); });
    list.add(1);
    // The page list now shows the lines converted: a new mark takes that, the old one keeps its text.
    list.setFirstLineSource([](int) { return QStringLiteral("頭髮後來"); });
    list.add(4);
    EXPECT_EQ(list.captionAt(0), QStringLiteral("第002 页 (头发后来)"));
    EXPECT_EQ(list.captionAt(1), QStringLiteral("第005 页 (頭髮後來)"));
}

TEST(BookmarkList, ResetTakesTheMarksOfABookAndSignalsOnlyThePagesThatChanged)
{
    struct Case
    {
        const char *name;
        QList<int> before;
        QList<int> given;
        QList<int> after;
        std::vector<std::string> events;
    };
    // Page 6 is in both {2, 6} and {6, 9}, so it sends no mark signal; 2 leaves and 9 arrives,
    // reported in ascending order after the reset.
    const QList<Case> cases{
        {"a book's record, out of order and with a page named twice",
         {},
         {11, 2, 6, 2},
         {2, 6, 11},
         {"reset", "mark 2", "mark 6", "mark 11"}},
        {"marks of another book", {2, 6}, {6, 9}, {6, 9}, {"reset", "mark 2", "mark 9"}},
        {"cleared", {2, 6}, {}, {}, {"reset", "mark 2", "mark 6"}},
        {"negative pages are no pages", {}, {-1, 3}, {3}, {"reset", "mark 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookmarkList list;
        for (const int page : c.before)
            list.add(page);
        // Connected only now, so the signals from filling in the earlier marks stay out of the
        // log.
        Recorder seen(list);
        list.reset(c.given);
        EXPECT_EQ(list.pages(), c.after);
        EXPECT_EQ(rowsOf(list), c.after);
        EXPECT_EQ(seen.take(), c.events);
    }
}

// The page model answers bookmarked() from the list it was given, also after the session moves
// pages laid out ahead into it; a model standing alone has no marks.
TEST(BookmarkList, ThePageModelReadsAndSetsItsMarksInTheList)
{
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    auto book = [&text] {
        DecodedText decoded;
        decodeText(text, decoded);
        PageModel pages;
        pages.paginate(std::move(decoded), PageGeometry());
        return pages;
    };

    BookmarkList list;
    PageModel open;
    // Set before the book is assigned: the link to the list has to survive the assignment that
    // replaces the pages.
    open.setMarks(&list);
    open = book();
    ASSERT_EQ(open.pageCount(), 5);
    list.add(3);
    EXPECT_TRUE(open.bookmarked(3));
    EXPECT_FALSE(open.bookmarked(2));
    open.setBookmarked(1, true);
    EXPECT_EQ(list.pages(), (QList<int>{1, 3}));
    open.setBookmarked(3, false);
    EXPECT_EQ(list.pages(), QList<int>{1});

    // Without a list the request is dropped, and the other model's list stays as it was.
    PageModel alone = book();
    alone.setBookmarked(1, true);
    EXPECT_FALSE(alone.bookmarked(1));
    EXPECT_EQ(list.pages(), QList<int>{1});
}
