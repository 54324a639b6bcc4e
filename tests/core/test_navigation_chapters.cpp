#include "NovelText.h"
#include "PrefilterCheck.h"
#include "navigation/ChapterDetector.h"
#include "navigation/ChapterListModel.h"
#include "navigation/ChapterRules.h"
#include "navigation/JumpHistory.h"
#include "navigation/ManualChapters.h"
#include "platform/Cp936Codec.h"
#include "platform/WholeFile.h"
#include "text/PageModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace {

QByteArray gbk(const QString &text)
{
    return Cp936::fromUnicode(text);
}

DecodedText book(const QStringList &lines)
{
    DecodedText text;
    decodeText(gbk(lines.join(QStringLiteral("\r\n"))), text);
    return text;
}

// The generated novel as code page 936.
DecodedText novel(unsigned seed, int chapters)
{
    const std::string utf8 = NovelText::utf8(seed, chapters);
    DecodedText text;
    decodeText(Cp936::fromUtf8(QByteArrayView(utf8.data(), qsizetype(utf8.size()))), text);
    return text;
}

// Each alternative tries both choices for every character of a line it cannot end: a rule that
// takes about as long as the engine lets a match run on every short line of a book.
const QString kSlowRule = QStringLiteral("^(.|.)*[。”]$");

struct HeadingCase
{
    const char16_t *line;
    const char16_t *title; // nullptr: not a heading
};

// Each line of the cases as the detector takes it: its title, or no heading.
template <size_t N> void expectHeadings(const ChapterDetector &detector, const HeadingCase (&cases)[N])
{
    for (const HeadingCase &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const std::optional<QString> title = detector.headingTitle(gbk(line));
        if (c.title) {
            ASSERT_TRUE(title.has_value()) << line.toStdString();
            EXPECT_EQ(title->toStdString(), QString::fromUtf16(c.title).toStdString());
        } else {
            EXPECT_FALSE(title.has_value()) << line.toStdString();
        }
    }
}

} // namespace

TEST(ChapterRules, DefaultRulesTellHeadingsFromText)
{
    const ChapterDetector detector(ChapterRules::defaults());
    ASSERT_TRUE(detector.invalidRules().isEmpty()) << detector.invalidRules().join(u'\n').toStdString();
    const HeadingCase cases[] = {
        {u"第一章 风起云涌", u"第一章 风起云涌"},
        {u"第九十三回 甄士隐梦幻识通灵", u"第九十三回 甄士隐梦幻识通灵"},
        {u"第123章：重逢", u"第123章：重逢"},
        {u"第１２章 全角数字", u"第１２章 全角数字"},
        {u"　　第五回　游幻境指迷十二钗　", u"第五回　游幻境指迷十二钗"},
        {u"  \t第二节", u"第二节"},
        {u"第十集", u"第十集"},
        {u"第三部 归来", u"第三部 归来"},
        {u"第八篇", u"第八篇"},
        {u"第二卷 江湖", u"第二卷 江湖"},
        {u"第壹佰零捌章 好汉", u"第壹佰零捌章 好汉"},
        {u"楔子", u"楔子"},
        {u"序章 开端", u"序章 开端"},
        {u"序言", u"序言"},
        {u"引子", u"引子"},
        {u"尾声", u"尾声"},
        {u"后记", u"后记"},
        {u"番外一 春日", u"番外一 春日"},
        {u"正文 第一章 出山", u"正文 第一章 出山"},
        {u"卷三 风云", u"卷三 风云"},
        {u"Chapter 12", u"Chapter 12"},
        {u"CHAPTER IV. The Return", u"CHAPTER IV. The Return"},
        // A paragraph that happens to start like a heading is too long to be one.
        {u"第一章写的是他如何离开家乡，走上一条漫长而艰难的道路，一路上遇到了许多意想不到的人和事情，直到最后才明白",
         nullptr},
        {u"第一章写的是他如何离开家乡走上一条漫长而艰难的道路一路上遇到了许多意想不到的人和事情直到最后", nullptr},
        {u"第一回合他就输了。", nullptr},
        {u"他说第一章很好看", nullptr},
        {u"第一次见面", nullptr},
        {u"卷起袖子干活", nullptr},
        {u"Chapters are long", nullptr},
        {u"", nullptr},
        {u"　　", nullptr},
    };
    expectHeadings(detector, cases);
}

// The forms readers' files use, and the lines that only look like them.
TEST(ChapterRules, DefaultRulesTakeTheFormsOfReadersFilesAndLeaveDecoysOut)
{
    const ChapterDetector detector(ChapterRules::defaults());
    ASSERT_TRUE(detector.invalidRules().isEmpty()) << detector.invalidRules().join(u'\n').toStdString();
    const HeadingCase cases[] = {
        // Numbers with 两 and financial numerals
        {u"第两百一十八章 归途", u"第两百一十八章 归途"},
        {u"第壹章", u"第壹章"},
        {u"第贰卷 风雪", u"第贰卷 风雪"},
        // Spaces inside the heading
        {u"第 1 章 初入江湖", u"第 1 章 初入江湖"},
        {u"第 12 章", u"第 12 章"},
        {u"第　十二　章　夜雨", u"第　十二　章　夜雨"},
        // Brackets and markers
        {u"【第三章】再会故人", u"【第三章】再会故人"},
        {u"〖第三章〗", u"〖第三章〗"},
        {u"＃ 第２章 风雨欲来", u"＃ 第２章 风雨欲来"},
        {u"# 第2章", u"# 第2章"},
        {u"## 第2章 初雪", u"## 第2章 初雪"},
        // Parts without a number
        {u"前言", u"前言"},
        {u"终章", u"终章"},
        {u"终章 归来", u"终章 归来"},
        {u"附录", u"附录"},
        {u"附录：人物表", u"附录：人物表"},
        {u"完本感言", u"完本感言"},
        {u"上架感言", u"上架感言"},
        // English headings
        {u"Prologue", u"Prologue"},
        {u"Epilogue", u"Epilogue"},
        {u"EPILOGUE: Home", u"EPILOGUE: Home"},
        {u"chapter.001", u"chapter.001"},
        {u"Chapter 12: The Storm", u"Chapter 12: The Storm"},
        {u"CHAPTER XII", u"CHAPTER XII"},
        {u"Chapter 3 The Road", u"Chapter 3 The Road"},
        // Volumes and parts
        {u"卷一 少年游", u"卷一 少年游"},
        {u"第一部", u"第一部"},
        {u"上卷", u"上卷"},
        {u"中卷", u"中卷"},
        {u"下卷 江湖远", u"下卷 江湖远"},
        // A title after a colon
        {u"第十二章：夜雨", u"第十二章：夜雨"},
        {u"第十二章:夜雨", u"第十二章:夜雨"},
        {u"第十二章夜雨", u"第十二章夜雨"},
        {u"第一一九回中乡魁宝玉却尘缘", u"第一一九回中乡魁宝玉却尘缘"}, // a title straight after 回
        // Decoys: sentences that start like a heading
        {u"第十二章写得真好，我看了三遍。", nullptr},
        {u"第十二章的结尾", nullptr},
        {u"第十二章里他死了", nullptr},
        {u"Chapter 12 was the best part of the book.", nullptr},
        {u"Chapter 12 was the best part", nullptr},
        {u"Chapter one.", nullptr},
        {u"Prologue is where it starts.", nullptr},
        {u"前言不搭后语", nullptr},
        {u"上卷帘子", nullptr},
        {u"下卷起袖子就干", nullptr},
        {u"终章还没有写完", nullptr},
        // Numbered lists inside the text
        {u"1. 准备好材料", nullptr},
        {u"一、总则", nullptr},
        {u"第一，要有耐心；", nullptr},
        {u"第二步 把米洗净", nullptr},
        {u"# 注意事项", nullptr},
        // Dialogue
        {u"“第十二章在哪里？”他问。", nullptr},
        {u"第十二章呢？", nullptr},
        {u"【系统提示】任务完成", nullptr},
    };
    expectHeadings(detector, cases);
}

TEST(ChapterRules, AnEditedFileKeepsItsRulesAndTheDefaultsBringTheNewOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(ChapterRules::fileName());
    // A file written by an older reader, with the reader's own rule added.
    const QString edited = QStringLiteral("# mine\n^第[0-9]+章$\n^节\\d+$\n");
    ASSERT_TRUE(WholeFile::write(path, edited.toUtf8()));
    EXPECT_EQ(ChapterRules::load(path).text, edited);
    EXPECT_EQ(WholeFile::read(path).bytes, edited.toUtf8());
    // 恢复默认 puts the default text back: with it 【第三章】 is a heading.
    const ChapterDetector restored(ChapterRules::parse(ChapterRules::defaultText()));
    EXPECT_TRUE(restored.headingTitle(gbk(QStringLiteral("【第三章】再会故人"))).has_value());
    EXPECT_FALSE(ChapterDetector(ChapterRules::parse(edited)).headingTitle(gbk(QStringLiteral("【第三章】再会故人"))));
}

TEST(ChapterRules, DetectsHeadingsByLineInOrderAndStopsWhenCancelled)
{
    const DecodedText text =
        book({QStringLiteral("书名"), QStringLiteral("　　第一章 开始"), QStringLiteral("正文一段。"), QString(),
              QStringLiteral("第二章 继续"), QStringLiteral("又一段。")});
    const ChapterDetector detector(ChapterRules::defaults());
    const std::vector<Chapter> expected = {{1, QStringLiteral("第一章 开始")}, {4, QStringLiteral("第二章 继续")}};
    EXPECT_EQ(detector.detect(text), expected);
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(detector.detect(text, &cancelled).empty());
}

TEST(ChapterRules, RulesOfAnyFormWorkAndBadOnesAreNamed)
{
    // ".*" can start with anything: every short line is then matched.
    const ChapterDetector loose(
        {QStringLiteral(".*完$"), QStringLiteral("(?i)(?:vol|book)\\s*\\d+"), QStringLiteral("[")});
    ASSERT_EQ(loose.invalidRules().size(), 1);
    EXPECT_TRUE(loose.invalidRules().first().startsWith(u'['));
    EXPECT_TRUE(loose.headingTitle(gbk(QStringLiteral("上部完"))).has_value());
    EXPECT_TRUE(loose.headingTitle(gbk(QStringLiteral("BOOK 3"))).has_value());
    EXPECT_TRUE(loose.headingTitle(gbk(QStringLiteral("vol 3"))).has_value());
    EXPECT_FALSE(loose.headingTitle(gbk(QStringLiteral("上部完了"))).has_value()); // matched whole
    EXPECT_FALSE(ChapterDetector({}).headingTitle(gbk(QStringLiteral("第一章"))).has_value());
}

TEST(ChapterRules, FileIsWrittenWithDefaultsOnFirstUseAndParsedWithComments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(ChapterRules::fileName());
    const ChapterRules::Loaded first = ChapterRules::load(path);
    EXPECT_TRUE(first.error.isEmpty());
    EXPECT_EQ(ChapterRules::parse(first.text), ChapterRules::defaults());
    EXPECT_EQ(WholeFile::read(path).bytes, ChapterRules::defaultText().toUtf8());

    const QString edited = QStringLiteral("# mine\n\n  ^节\\d+$  \n#^第.*\n");
    QString error;
    ASSERT_TRUE(ChapterRules::save(path, edited, &error)) << error.toStdString();
    EXPECT_EQ(ChapterRules::load(path).text, edited);
    EXPECT_EQ(ChapterRules::parse(edited), QStringList{QStringLiteral("^节\\d+$")});
}

TEST(ChapterRules, UnwritableFolderGivesDefaultsAndTheReason)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(WholeFile::write(blocker, "x"));
    const ChapterRules::Loaded loaded = ChapterRules::load(blocker + QStringLiteral("/") + ChapterRules::fileName());
    EXPECT_EQ(loaded.text, ChapterRules::defaultText());
    EXPECT_FALSE(loaded.error.isEmpty());
    EXPECT_EQ(ChapterRules::read(blocker + QStringLiteral("/none")), ChapterRules::defaultText());
}

TEST(ChapterList, PagesFollowSourceLinesAndTheChapterBeingReadIsTheLastStarted)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    PageModel pages;
    pages.paginate(book(lines), PageGeometry{});
    ChapterListModel model;
    model.setChapters({{0, QStringLiteral("a")}, {45, QStringLiteral("b")}, {130, QStringLiteral("c")}}, pages);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.page(1), 1);
    EXPECT_EQ(model.page(2), 3);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toInt(), 4);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("b"));
    EXPECT_EQ(model.rowForPage(0), 0);
    EXPECT_EQ(model.rowForPage(2), 1);
    EXPECT_EQ(model.rowForPage(4), 2);
    model.setChapters({{45, QStringLiteral("b")}}, pages);
    EXPECT_EQ(model.rowForPage(0), -1);
}

TEST(ChapterDetection, ASlowRuleIsCancelledWithinOneSliceOfWork)
{
    const DecodedText text = novel(5, 40);
    const ChapterDetector detector({kSlowRule});
    std::atomic<bool> cancel{false};
    std::vector<DetectionProgress> looks;
    DetectionLimits limits;
    limits.cancel = &cancel;
    limits.onSlice = [&](const DetectionProgress &progress) {
        looks.push_back(progress);
        if (progress.linesMatched >= 30)
            cancel = true;
    };
    const ChapterDetection found = detector.detect(text, limits);
    EXPECT_EQ(found.end, ChapterDetection::End::Cancelled);
    ASSERT_GE(looks.size(), 2u);
    // It stopped at the first look after the cancel, having handed 30 of the book's lines to the rule.
    EXPECT_EQ(looks.back().linesMatched, 30);
    EXPECT_EQ(found.done.linesMatched, 30);
    EXPECT_LT(found.done.linesPassed + found.done.linesMatched, text.lineCount() / 4);
    // Between two looks: at most one line handed to the rule, at most a slice of lines passed over.
    for (size_t i = 1; i < looks.size(); ++i) {
        EXPECT_LE(looks[i].linesMatched - looks[i - 1].linesMatched, 1) << i;
        EXPECT_LE(looks[i].linesPassed - looks[i - 1].linesPassed, ChapterDetector::kSliceLines) << i;
        EXPECT_LE(looks[i].bytesMatched - looks[i - 1].bytesMatched, 2 * ChapterDetector::kMaxChars) << i;
    }
}

TEST(ChapterDetection, ARuleRunningPastTheTimeLimitStopsAndIsNamed)
{
    const DecodedText text = novel(5, 12);
    DetectionLimits limits;
    limits.timeLimit = std::chrono::milliseconds(0);
    const ChapterDetection found = ChapterDetector({kSlowRule}).detect(text, limits);
    EXPECT_EQ(found.end, ChapterDetection::End::OutOfTime);
    EXPECT_EQ(found.slowestRule, kSlowRule);
    EXPECT_EQ(found.done.linesMatched, 1);

    // Without a limit a detection runs to the end of the book.
    const ChapterDetection all = ChapterDetector({QStringLiteral("^第.+$")}).detect(text, DetectionLimits{});
    EXPECT_EQ(all.end, ChapterDetection::End::Finished);
    EXPECT_EQ(all.chapters.size(), 12u);
    EXPECT_TRUE(all.slowestRule.isEmpty());
}

TEST(ChapterDetection, SiftingNeverHoldsBackALineARuleMatches)
{
    struct Case
    {
        const char16_t *rule;
        const char16_t *line;
        bool heading;
    };
    const Case cases[] = {
        // Full-width letters in either case.
        {u"(?i)ｃｈａｐｔｅｒ ?[0-9]+", u"ＣＨＡＰＴＥＲ 1", true},
        {u"(?i)ｃｈａｐｔｅｒ ?[0-9]+", u"ｃｈａｐｔｅｒ 2", true},
        {u"(?i)ＣＨＡＰＴＥＲ ?[0-9]+", u"Ｃｈａｐｔｅｒ3", true},
        {u"(?i)[ａ-ｃ]节", u"Ｂ节", true},
        {u"(?i:ｐ)art [0-9]+", u"Ｐart 4", true},
        {u"ｃｈａｐｔｅｒ [0-9]+", u"ＣＨＡＰＴＥＲ 1", false},
        // Greek and Cyrillic case pairs.
        {u"(?i)αρχη [0-9]+", u"ΑΡΧΗ 1", true},
        {u"(?i)Ωμεγα", u"ωμεγα", true},
        {u"(?i)глава [0-9]+", u"ГЛАВА 7", true},
        {u"(?i)ГЛАВА [0-9]+", u"глава 8", true},
        {u"глава [0-9]+", u"ГЛАВА 9", false},
        // ASCII.
        {u"(?i)chapter [0-9]+", u"CHAPTER 5", true},
        {u"(?i)CHAPTER [0-9]+", u"chapter 6", true},
        {u"chapter [0-9]+", u"CHAPTER 7", false},
        // An option set in one alternative reaches the alternatives after it.
        {u"x(?i)|ｃ章", u"Ｃ章", true},
        // A range whose end is written with a backslash.
        {u"[!-\\~]章", u"a章", true},
        // A count that may be zero makes the first item optional.
        {u"a{0,2}b章", u"b章", true},
    };
    std::vector<std::tuple<QString, QString, bool>> table;
    for (const Case &c : cases)
        table.emplace_back(QString::fromUtf16(c.rule), QString::fromUtf16(c.line), c.heading);
    // Headings indented far beyond the length of any heading.
    table.emplace_back(QStringLiteral("^第.章$"), QString(150, u' ') + QStringLiteral("第一章"), true);
    table.emplace_back(QStringLiteral("^第.章$"), QStringLiteral("\t\t第二章") + QString(70, QChar(0x3000)), true);
    for (const auto &[rule, line, heading] : table) {
        const DecodedText text = book({QStringLiteral("正文。"), line, QStringLiteral("正文。")});
        const std::vector<Chapter> expected =
            heading ? std::vector<Chapter>{{1, line.trimmed().remove(QChar(0x3000))}} : std::vector<Chapter>{};
        const ChapterDetector sifted({rule});
        ASSERT_TRUE(sifted.invalidRules().isEmpty()) << rule.toStdString();
        EXPECT_EQ(ChapterDetector({rule}, ChapterDetector::Sifting::None).detect(text), expected)
            << rule.toStdString() << " / " << line.toStdString();
        EXPECT_EQ(sifted.detect(text), expected) << rule.toStdString() << " / " << line.toStdString();
    }
}

// The fuzz target's check over seeded random input, so every build runs it.
TEST(ChapterDetection, SiftingAgreesWithDetectionWithoutItOnRandomRulesAndLines)
{
    std::mt19937 random(20240611);
    for (int run = 0; run < 4000; ++run) {
        std::vector<uint8_t> bytes(8 + random() % 120);
        for (uint8_t &b : bytes)
            b = uint8_t(random());
        const QString why = PrefilterCheck::disagreement(PrefilterCheck::read(bytes.data(), bytes.size()));
        ASSERT_TRUE(why.isEmpty()) << "run " << run << "\n" << why.toStdString();
    }
}

// The reader's verdicts over what the rules found: a line made a heading joins in line order, titled
// by its trimmed text; one that is no heading leaves; a blank line or one past the end is passed over.
TEST(ManualChapters, VerdictsAddAndRemoveHeadingsInLineOrder)
{
    const DecodedText text =
        book({QStringLiteral("第一章 开始"), QStringLiteral("　　插曲　"), QString(), QStringLiteral("第二章 继续"),
              QStringLiteral("第三章 结束"), QStringLiteral("尾巴")});
    const std::vector<Chapter> detected = ChapterDetector(ChapterRules::defaults()).detect(text);
    ASSERT_EQ(detected.size(), 3u);
    ChapterVerdicts verdicts;
    verdicts.set(1, true);  // an ordinary line made a heading
    verdicts.set(3, false); // a detected heading that is none
    verdicts.set(2, true);  // blank
    verdicts.set(99, true); // past the end
    verdicts.set(5, true);
    verdicts.set(0, true); // a detected heading made one again stays once
    const std::vector<Chapter> expected = {{0, QStringLiteral("第一章 开始")},
                                           {1, QStringLiteral("插曲")},
                                           {4, QStringLiteral("第三章 结束")},
                                           {5, QStringLiteral("尾巴")}};
    EXPECT_EQ(ManualChapters::apply(detected, verdicts, text), expected);
    EXPECT_EQ(ManualChapters::apply(detected, {}, text), detected);
}

// Next and previous chapter go from the place at the top of the view; the status pane names the
// chapter being read and the page within it.
TEST(ChapterList, ChaptersAroundAPlaceAndThePageWithinTheChapter)
{
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    PageModel pages;
    pages.paginate(book(lines), PageGeometry{});
    ASSERT_EQ(pages.pageCount(), 10);
    ChapterListModel model;
    // Headings on pages 1, 4 (twice: lines 120 and 150) and 8.
    model.setChapters({{0, QStringLiteral("序")},
                       {120, QStringLiteral("第一章 夜雨")},
                       {150, QStringLiteral("第二章")},
                       {290, QStringLiteral("第三章")}},
                      pages);
    struct Around
    {
        int line, offset, after, before;
    };
    const Around around[] = {
        {0, 0, 1, -1},   // at the first heading
        {0, 3, 1, 0},    // inside its line: it is above
        {50, 0, 1, 0},   //
        {120, 0, 2, 0},  // at a heading: the next is after it, the one before it is above
        {149, 0, 2, 1},  //
        {290, 0, -1, 2}, // at the last
        {399, 0, -1, 3}, // past it
    };
    for (const Around &a : around) {
        EXPECT_EQ(model.rowAfter(a.line), a.after) << a.line;
        EXPECT_EQ(model.rowBefore(a.line, a.offset), a.before) << a.line << '/' << a.offset;
    }
    struct Place
    {
        int page;
        const char16_t *text;
    };
    const Place places[] = {
        {-1, u""},          // no page read yet
        {0, u"序 1/3"},     // 序 is read on pages 1 to 3
        {2, u"序 3/3"},     //
        {3, u"第二章 1/4"}, // two headings on page 4: the later is the one read there
        {6, u"第二章 4/4"}, //
        {7, u"第三章 1/3"}, // the last chapter runs to the end of the book
        {9, u"第三章 3/3"}, //
    };
    for (const Place &p : places)
        EXPECT_EQ(model.placeText(p.page, pages.pageCount()), QString::fromUtf16(p.text)) << p.page;
    model.setChapters({{200, QStringLiteral("第一章")}}, pages);
    EXPECT_EQ(model.placeText(2, pages.pageCount()), QString()); // before the first heading
}

// Back and forward go through the places jumps left, as a browser does.
TEST(JumpHistory, BackAndForwardThroughThePlacesJumpsLeft)
{
    auto at = [](int line) { return LinePosition{0, line}; };
    auto line = [](const std::optional<LinePosition> &p) { return p ? int(p->SourceLine) : -1; };
    JumpHistory jumps;
    EXPECT_EQ(line(jumps.back(at(5))), -1);
    jumps.leave(at(0));   // 0 -> 100
    jumps.leave(at(100)); // 100 -> 200
    jumps.leave(at(100)); // the same place again is kept once
    EXPECT_EQ(line(jumps.back(at(200))), 100);
    EXPECT_EQ(line(jumps.back(at(100))), 0);
    EXPECT_FALSE(jumps.canGoBack());
    EXPECT_EQ(line(jumps.forward(at(0))), 100);
    EXPECT_EQ(line(jumps.forward(at(100))), 200);
    EXPECT_FALSE(jumps.canGoForward());
    EXPECT_EQ(line(jumps.back(at(200))), 100);
    // A new jump forgets the places ahead.
    jumps.leave(at(100));
    EXPECT_FALSE(jumps.canGoForward());
    EXPECT_EQ(line(jumps.forward(at(300))), -1);
    // At most kMostPlaces are kept; the oldest go.
    JumpHistory many;
    for (int i = 0; i < JumpHistory::kMostPlaces + 10; ++i)
        many.leave(at(i));
    int steps = 0;
    int last = -1;
    while (many.canGoBack()) {
        last = line(many.back(at(-1)));
        ++steps;
    }
    EXPECT_EQ(steps, JumpHistory::kMostPlaces);
    EXPECT_EQ(last, 10);
}
