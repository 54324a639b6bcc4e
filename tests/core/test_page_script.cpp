/*
 * Checks how a script mark on a page turns into converted lines, using small made-up books and
 * converters that tag or break their input. The page tests set a mark on the PageModel and then
 * ask PageScript to act on it, so the outcome depends on state in both. The list tests hand texts
 * straight in with a target number.
 */
#include "script/PageScript.h"
#include "text/PageModel.h"

#include <gtest/gtest.h>

namespace {

DecodedText book(int lines, const QByteArray &prefix)
{
    QByteArray joined;
    for (int i = 0; i < lines; ++i)
        joined += prefix + QByteArray::number(i) + "\r\n";
    DecodedText text;
    decodeText(joined, text);
    return text;
}

// A converter that marks what it converted and counts its calls.
struct Marking
{
    int calls = 0;
    PageScript::Converter converter()
    {
        // The lambda holds a pointer to this Marking, which must outlive every call made through
        // it.
        return [this](const QByteArray &text, ScriptConverter::Target target) {
            ++calls;
            return (target == ScriptConverter::Target::Simplified ? QByteArray("S:") : QByteArray("T:")) + text;
        };
    }
};

} // namespace

TEST(PageScript, ConvertsAPageOncePerMark)
{
    PageModel pages;
    pages.paginate(book(80, "a"), PageGeometry{});
    PageScript script;
    Marking m;
    script.setConverter(m.converter());

    EXPECT_FALSE(script.convertPageScript(pages, 0)); // mark 0: as decoded
    EXPECT_EQ(m.calls, 0);
    pages.setScriptMark(0, 1);
    EXPECT_TRUE(script.convertPageScript(pages, 0));
    EXPECT_FALSE(script.convertPageScript(pages, 0));
    // One call for each of the page's 40 lines; the repeated request added none.
    EXPECT_EQ(m.calls, 40);
    EXPECT_EQ(pages.line(0, 3).toByteArray(), QByteArray("S:a3"));
    EXPECT_EQ(script.convertedTo(pages, 0), 1);
    EXPECT_EQ(script.convertedTo(pages, 1), 0);

    pages.setScriptMark(0, 2); // a new mark converts the shown lines again
    EXPECT_TRUE(script.convertPageScript(pages, 0));
    // The tags stack because the second conversion starts from S:a3, not from the decoded a3.
    EXPECT_EQ(pages.line(0, 3).toByteArray(), QByteArray("T:S:a3"));
    // Counts conversions, not distinct pages: page 0 went through twice.
    EXPECT_EQ(script.pagesConverted(), 2);
    EXPECT_FALSE(script.convertPageScript(pages, 7)); // no such page
}

TEST(PageScript, ANewBookStartsUnconverted)
{
    PageModel pages;
    pages.paginate(book(40, "old"), PageGeometry{});
    PageScript script;
    Marking m;
    script.setConverter(m.converter());
    pages.setScriptMark(0, 2);
    ASSERT_TRUE(script.convertPageScript(pages, 0));

    pages.paginate(book(40, "new"), PageGeometry{});
    // Paginating again drops what was recorded for page 0 of the old book.
    EXPECT_EQ(script.convertedTo(pages, 0), 0);
    pages.setScriptMark(0, 2);
    EXPECT_TRUE(script.convertPageScript(pages, 0));
    EXPECT_EQ(pages.line(0, 0).toByteArray(), QByteArray("T:new0"));
}

TEST(PageScript, ShortTextsConvertInOneCall)
{
    PageScript script;
    int calls = 0;
    script.setConverter([&calls](const QByteArray &text, ScriptConverter::Target) {
        ++calls;
        return text.toUpper();
    });
    // The empty text keeps its place, so results still match inputs by index.
    EXPECT_EQ(script.convertTexts({"ab", "", "cd"}, 1), (QList<QByteArray>{"AB", "", "CD"}));
    EXPECT_EQ(calls, 1);
    // A text holding a line break cannot be told apart once joined: one call per text.
    calls = 0;
    EXPECT_EQ(script.convertTexts({"a\nb", "c"}, 2), (QList<QByteArray>{"A\nB", "C"}));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(script.convertTexts({"x"}, 0), (QList<QByteArray>{"x"}));
    EXPECT_EQ(script.convertTexts({}, 1), QList<QByteArray>{});
}

TEST(PageScript, ConverterThatAddsOrDropsLinesFallsBackToOneCallEach)
{
    PageScript script;
    script.setConverter([](const QByteArray &text, ScriptConverter::Target) {
        // Joined, the two texts come back as one line, so each is sent alone and gains its own
        // mark.
        return text.contains('\n') ? QByteArray("broken") : text + '!';
    });
    EXPECT_EQ(script.convertTexts({"a", "b"}, 1), (QList<QByteArray>{"a!", "b!"}));
}
