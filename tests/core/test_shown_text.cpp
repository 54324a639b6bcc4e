/*
 * Checks that ShownText serves page lines in the chosen script and reports changes of it.
 * setScript converts nothing by itself; asking for a line makes the callback convert that page
 * through PageScript, and going back to AsDecoded shows the page's own lines again. A fake
 * converter prefixes S: or T:, which makes each conversion visible.
 */
#include "reader/ShownText.h"
#include "script/PageScript.h"
#include "text/PageModel.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Two pages of lines "a0".."a79"; the conversion marks each line with its script.
struct Shown
{
    // Must be declared before shown, which is constructed from it.
    PageModel pages;
    PageScript script;
    ShownText shown{pages};
    std::vector<ShownText::Script> signalled;

    Shown()
    {
        QByteArray joined;
        for (int i = 0; i < 80; ++i)
            joined += "a" + QByteArray::number(i) + "\r\n";
        DecodedText text;
        decodeText(joined, text);
        pages.paginate(std::move(text), PageGeometry{});
        script.setConverter([](const QByteArray &text, ScriptConverter::Target target) {
            return (target == ScriptConverter::Target::Simplified ? QByteArray("S:") : QByteArray("T:")) + text;
        });
        // These callbacks capture this, so a Shown must stay at its address while they can be
        // called.
        shown.setConversion([this](PageModel &model, int page) { script.convertPageScript(model, page); },
                            [this](const QList<QByteArray> &texts, int to) { return script.convertTexts(texts, to); });
        QObject::connect(&shown, &ShownText::scriptChanged, &shown,
                         [this](ShownText::Script to) { signalled.push_back(to); });
    }
    QByteArray line(int page, int n) const
    {
        return shown.line(page, n).toByteArray();
    }
};

} // namespace

TEST(ShownText, PagesShowTheScriptSetAndTheirOwnLinesOnceCleared)
{
    Shown s;
    EXPECT_EQ(s.line(1, 2), QByteArray("a42"));
    s.shown.setScript(ShownText::Script::Simplified);
    EXPECT_EQ(s.script.pagesConverted(), 0); // converted when asked for
    EXPECT_EQ(s.line(1, 2), QByteArray("S:a42"));
    EXPECT_EQ(s.line(1, 3), QByteArray("S:a43"));
    EXPECT_EQ(s.script.pagesConverted(), 1);
    EXPECT_EQ(s.shown.caption(QStringLiteral("x")), QStringLiteral("S:x"));

    s.shown.setScript(ShownText::Script::Traditional);
    // Page 1 was already converted and is converted again on top, giving T:S:. Page 0 was not
    // asked for in Simplified and gets T: alone.
    EXPECT_EQ(s.line(1, 2), QByteArray("T:S:a42"));
    EXPECT_EQ(s.line(0, 0), QByteArray("T:a0"));

    s.shown.setScript(ShownText::Script::AsDecoded);
    EXPECT_EQ(s.line(1, 2), QByteArray("a42"));
    EXPECT_EQ(s.line(0, 0), QByteArray("a0"));
    EXPECT_EQ(s.shown.caption(QStringLiteral("x")), QStringLiteral("x"));
    // Page 1 twice and page 0 once; returning to the decoded lines converts nothing.
    EXPECT_EQ(s.script.pagesConverted(), 3);
}

TEST(ShownText, SignalsOncePerChange)
{
    Shown s;
    // AsDecoded is the starting state, so this call is silent. pagesReplaced falls back to it and
    // signals only the first time.
    s.shown.setScript(ShownText::Script::AsDecoded);
    s.shown.setScript(ShownText::Script::Simplified);
    s.shown.setScript(ShownText::Script::Simplified);
    s.shown.setScript(ShownText::Script::Traditional);
    s.shown.pagesReplaced();
    s.shown.pagesReplaced();
    EXPECT_EQ(s.signalled,
              (std::vector<ShownText::Script>{ShownText::Script::Simplified, ShownText::Script::Traditional,
                                              ShownText::Script::AsDecoded}));
    EXPECT_EQ(s.shown.script(), ShownText::Script::AsDecoded);
}
