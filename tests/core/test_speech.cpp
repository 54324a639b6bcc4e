/*
 * Checks reading aloud, from splitting a line into sentences up to moving on into another book.
 * SentenceSplitter cuts encoded lines into byte spans, and SpeechReader hands sentences one at a
 * time to an engine, going on when an utterance ends. FakeSpeechEngine records the calls and lets
 * a test end utterances by hand, so no sound is needed. Listening bundles session, engine and
 * reader with a clock that the test sets. The book from twoPageBook has fixed line numbers that
 * many expectations depend on.
 */
#include "FakeSpeechEngine.h"
#include "TestFiles.h"
#include "platform/Cp936Codec.h"
#include "reader/PageLayout.h"
#include "reader/PageLook.h"
#include "reader/ReaderSession.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "speech/BookSentences.h"
#include "speech/SentenceSplitter.h"
#include "speech/SpeechReader.h"
#include "speech/SpokenSentenceOverlay.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray gbk(const QString &text)
{
    return Cp936::fromUnicode(text);
}

// The sentences of a line as text.
QStringList sentencesOf(const QByteArray &line)
{
    QStringList out;
    // Spans are half-open byte ranges in the encoded line, so the length is to minus from, and the
    // text is decoded only after cutting.
    for (const SentenceSplitter::Span &s : SentenceSplitter::split(line))
        out << Cp936::toUnicode(line.mid(s.from, s.to - s.from));
    return out;
}

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(SentenceSplitter, CutsLinesIntoTheSentencesReadAloud)
{
    // 300 characters without a full stop: cut after the last comma within 100 characters.
    const QString clause = repeated(QStringLiteral("风"), 29) + QStringLiteral("，"); // 30 characters
    const QString longWithCommas = repeated(clause, 10);
    const QString longBare = repeated(QStringLiteral("雨"), 300);
    // Closing quotes and brackets stay with the sentence they end, and a run of marks such as ？！
    // or …… cuts once, after its last mark. The point inside 3.14 does not cut; the one followed
    // by a blank does. Leading blanks belong to no sentence, so a line of blanks yields none. In
    // longWithCommas three clauses make 90 characters and a fourth would make 120, so the cuts
    // fall after 90, 180 and 270. longBare has no comma and is cut at exactly 100.
    const struct
    {
        QString line;
        QStringList sentences;
    } cases[] = {
        {QStringLiteral("第一章 风起"), {QStringLiteral("第一章 风起")}},
        {QStringLiteral("　　他说：“你来了？”她笑了。"),
         {QStringLiteral("他说：“你来了？”"), QStringLiteral("她笑了。")}},
        {QStringLiteral("他想……也许吧！真的吗？！是的；走。"),
         {QStringLiteral("他想……"), QStringLiteral("也许吧！"), QStringLiteral("真的吗？！"), QStringLiteral("是的；"),
          QStringLiteral("走。")}},
        {QStringLiteral("「好。」『行。』（完。）"),
         {QStringLiteral("「好。」"), QStringLiteral("『行。』"), QStringLiteral("（完。）")}},
        {QStringLiteral("Hello! Who? pi is 3.14. \"Yes.\" end"),
         {QStringLiteral("Hello!"), QStringLiteral("Who?"), QStringLiteral("pi is 3.14."), QStringLiteral("\"Yes.\""),
          QStringLiteral("end")}},
        {QStringLiteral("wait... what"), {QStringLiteral("wait..."), QStringLiteral("what")}},
        {QString(), {}},
        {QStringLiteral("　　  "), {}},
        {longWithCommas, {repeated(clause, 3), repeated(clause, 3), repeated(clause, 3), clause}},
        {longBare,
         {repeated(QStringLiteral("雨"), 100), repeated(QStringLiteral("雨"), 100),
          repeated(QStringLiteral("雨"), 100)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sentencesOf(gbk(c.line)), c.sentences) << c.line.toStdString();
}

TEST(SentenceSplitter, CountsFourByteCharactersAsOne)
{
    // GB18030's four-byte forms (here U+20000 and U+3400): a limit of characters, not bytes, and no
    // cut inside a character.
    const QByteArray wide("\x95\x32\x82\x36");
    const QByteArray line = wide.repeated(150) + gbk(QStringLiteral("。好。"));
    const QList<SentenceSplitter::Span> spans = SentenceSplitter::split(line);
    ASSERT_EQ(spans.size(), 3);
    // 100 characters of 4 bytes end at 400. The other 50 take 200 bytes and the full stop 2,
    // giving 602, and 好。 takes the last 4.
    EXPECT_EQ(spans[0], (SentenceSplitter::Span{0, 400}));
    EXPECT_EQ(spans[1], (SentenceSplitter::Span{400, 602}));
    EXPECT_EQ(spans[2], (SentenceSplitter::Span{602, 606}));
    EXPECT_EQ(SentenceSplitter::characterBytes(wide, 0), 4);
    EXPECT_EQ(SentenceSplitter::characterBytes(gbk(QStringLiteral("好")), 0), 2);
    EXPECT_EQ(SentenceSplitter::characterBytes("a", 0), 1);
}

namespace {

// A reader over an open book and a fake engine; the book's lines are given as text.
struct Listening
{
    TestFiles::TempAppHome home;
    QTemporaryDir dir;
    // session and engine are declared before reader, which is constructed from them, so they
    // outlive it when the members are destroyed in reverse order.
    ReaderSession session;
    FakeSpeechEngine engine;
    SpeechReader reader{session, engine};
    // The reader's time in milliseconds; it moves only when a test sets it.
    qint64 now = 0;

    Listening()
    {
        reader.setClock([this] { return now; });
    }
    // Each list entry becomes one source line, so an index in the list is the line number the
    // tests use.
    QString write(const QString &name, const QStringList &lines)
    {
        return TestFiles::write(dir, name, gbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    bool open(const QString &path)
    {
        // The result of opening is known only after the wait that follows.
        session.open(path);
        return session.waitForOpen() == ReaderSession::OpenResult::Opened;
    }
    // Finishes utterances until n more were asked for (or nothing more comes).
    void finish(int n)
    {
        for (int i = 0; i < n; ++i) {
            const qsizetype before = engine.spoken.size();
            engine.finishUtterance();
            // Finishing the last sentence of a book may start opening the next one, whose first
            // sentence reaches the engine only once it is open. Without this wait the comparison
            // below could see no new sentence and give up too early.
            session.waitForOpen();
            if (engine.spoken.size() == before)
                return;
        }
    }
};

// A book of two pages: page 1 holds a heading, a paragraph of quotes and ellipses, a blank line, a
// 300-character sentence and filler; page 2 starts at source line 40.
QStringList twoPageBook()
{
    QStringList lines{QStringLiteral("第一章 风起"), QStringLiteral("　　他说：“你来了？”她笑了……"), QString(),
                      repeated(QStringLiteral("雨"), 300)};
    // The 300 characters take 8 display lines: 11 so far, 29 lines of filler up to 40.
    while (lines.size() < 4 + 29)
        lines << QStringLiteral("好。");
    lines << QStringLiteral("第二章 云涌") << QStringLiteral("　　天亮了。");
    return lines;
}

} // namespace

TEST(SpeechReader, HandsThePageSentencesToTheEngineInOrder)
{
    Listening l;
    ASSERT_TRUE(l.open(l.write(QStringLiteral("book.txt"), twoPageBook())));
    ASSERT_EQ(l.session.pages().pageCount(), 2);
    ASSERT_TRUE(l.reader.startAt(LinePosition{0, 0}));
    // startAt speaks the first sentence itself, so six finished utterances bring the count to
    // seven.
    l.finish(6);
    const QString rain = repeated(QStringLiteral("雨"), 100);
    const QStringList expected{
        QStringLiteral("第一章 风起"), QStringLiteral("他说：“你来了？”"), QStringLiteral("她笑了……"), rain, rain, rain,
        QStringLiteral("好。")};
    EXPECT_EQ(l.engine.spoken, expected);
    // The page's sentences are those, then the filler to its end.
    QStringList page;
    for (const SpokenSentence &s : l.reader.sentences().ofPage(0))
        page << s.text;
    EXPECT_EQ(page.mid(0, 7), expected);
    // Six sentences come before the filler. Its 29 lines give one each, and the first of those is
    // already among the seven.
    EXPECT_EQ(page.size(), 7 + 28);
    EXPECT_EQ(l.reader.sentences().ofPage(1).first().text, QStringLiteral("第二章 云涌"));
}

TEST(SpeechReader, TheOverlayCoversEachSentenceBytes)
{
    Listening l;
    ASSERT_TRUE(l.open(l.write(QStringLiteral("book.txt"), twoPageBook())));
    PageLook look;
    const PageLayout layout(l.session.pages(), look);
    const QFontMetrics metrics(FontMeasure::drawingFont(look.font(), look.smooth()));
    // Line 1: "　　他说：“你来了？”她笑了……": the indent left out, the two sentences side by side.
    ASSERT_TRUE(l.reader.startAt(LinePosition{0, 1}));
    const QRect cell = layout.lineRect(0, 1);
    // The rectangles belong to the sentence being spoken now, so they have to be taken before
    // finish moves on.
    const QList<QRect> first = SpokenSentenceOverlay::sentenceRects(l.reader, 0, layout);
    l.finish(1);
    const QList<QRect> second = SpokenSentenceOverlay::sentenceRects(l.reader, 0, layout);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0].left(), cell.left() + metrics.horizontalAdvance(QStringLiteral("　　")));
    // left() + width() is the first column past the rectangle. QRect::right() is one less and
    // would not meet the left edge of the next sentence.
    EXPECT_EQ(first[0].left() + first[0].width(), second[0].left());
    EXPECT_EQ(second[0].left() + second[0].width(),
              cell.left() + metrics.horizontalAdvance(QStringLiteral("　　他说：“你来了？”她笑了……")));
    EXPECT_EQ(first[0].top(), cell.top());
    // The 100 characters from the 300: 200 bytes over three display lines of 80, 80 and 40 bytes.
    l.finish(1);
    const QList<QRect> rain = SpokenSentenceOverlay::sentenceRects(l.reader, 0, layout);
    ASSERT_EQ(rain.size(), 3);
    EXPECT_EQ(rain[0].top(), layout.lineRect(0, 3).top());
    EXPECT_EQ(rain[0].width(), metrics.horizontalAdvance(repeated(QStringLiteral("雨"), 40)));
    EXPECT_EQ(rain[2].width(), metrics.horizontalAdvance(repeated(QStringLiteral("雨"), 20)));
    // Nothing on the other page, nor once stopped.
    EXPECT_TRUE(SpokenSentenceOverlay::sentenceRects(l.reader, 1, layout).isEmpty());
    l.reader.stop();
    EXPECT_TRUE(SpokenSentenceOverlay::sentenceRects(l.reader, 0, layout).isEmpty());
}

TEST(SpeechReader, PausesResumesAndStops)
{
    Listening l;
    ASSERT_TRUE(l.open(l.write(QStringLiteral("book.txt"), twoPageBook())));
    l.reader.toggle(LinePosition{0, 1});
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Speaking);
    l.reader.toggle(LinePosition{0, 30});
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Paused);
    l.reader.toggle(LinePosition{0, 30});
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Speaking);
    EXPECT_EQ(l.engine.calls,
              (QStringList{QStringLiteral("speak"), QStringLiteral("pause"), QStringLiteral("resume")}));
    EXPECT_EQ(l.reader.current()->sourceLine, 1);
    l.reader.stop();
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Stopped);
    EXPECT_EQ(l.engine.calls.last(), QStringLiteral("stop"));
    EXPECT_FALSE(l.reader.current());
    // An utterance that ends after the stop starts nothing.
    l.engine.finishUtterance();
    EXPECT_EQ(l.engine.spoken.size(), 1);
    // No voice: nothing starts.
    l.engine.reason = QStringLiteral("没有音频输出设备");
    EXPECT_FALSE(l.reader.startAt(LinePosition{0, 0}));
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Stopped);
}

TEST(SpeechReader, GoesOnIntoTheNextPageAndTheNextBook)
{
    Listening l;
    const QString first = l.write(QStringLiteral("a.txt"), twoPageBook());
    const QString second =
        l.write(QStringLiteral("b.txt"), {QStringLiteral("第三章 下一本"), QStringLiteral("开始。")});
    // Only the first file has a successor; after b.txt there is none, which is what ends the
    // reading below.
    l.reader.setNextBook([&](const QString &open) { return open == first ? second : QString(); });
    ASSERT_TRUE(l.open(first));
    // The last sentence of page 1, then page 2.
    ASSERT_TRUE(l.reader.startAt(LinePosition{0, 32}));
    EXPECT_EQ(l.reader.sentences().pageOf(*l.reader.current()), 0);
    l.finish(1);
    EXPECT_EQ(l.engine.spoken.last(), QStringLiteral("第二章 云涌"));
    EXPECT_EQ(l.reader.sentences().pageOf(*l.reader.current()), 1);
    // The first finished utterance leads to 天亮了。, and the second ends a.txt and opens b.txt, whose
    // heading is spoken next.
    l.finish(2);
    EXPECT_EQ(l.session.path(), second);
    EXPECT_EQ(l.engine.spoken.mid(2), (QStringList{QStringLiteral("天亮了。"), QStringLiteral("第三章 下一本")}));
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Speaking);
    // The end of the last book ends the reading.
    l.finish(2);
    EXPECT_EQ(l.engine.spoken.last(), QStringLiteral("开始。"));
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Stopped);
}

TEST(SpeechReader, StopsWhenAnotherBookIsOpened)
{
    Listening l;
    const QString first = l.write(QStringLiteral("a.txt"), twoPageBook());
    const QString other = l.write(QStringLiteral("b.txt"), {QStringLiteral("别的书。")});
    ASSERT_TRUE(l.open(first));
    ASSERT_TRUE(l.reader.startAt(LinePosition{0, 0}));
    // Opened through the session, not by the reader's own step to a next book, which would keep it
    // speaking. An utterance that finishes late must not carry on in either book.
    ASSERT_TRUE(l.open(other));
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Stopped);
    EXPECT_EQ(l.engine.calls.last(), QStringLiteral("stop"));
    l.engine.finishUtterance();
    EXPECT_EQ(l.engine.spoken, QStringList{QStringLiteral("第一章 风起")});
}

TEST(SpeechReader, TheSleepTimerStopsAfterItsTimeOrAtTheChapterEnd)
{
    Listening l;
    ASSERT_TRUE(l.open(l.write(QStringLiteral("book.txt"), twoPageBook())));
    l.reader.setSleepTimer(15);
    ASSERT_TRUE(l.reader.startAt(LinePosition{0, 4}));
    // One millisecond short of the 15 minutes, the finished utterance is still followed by
    // another. At the full time the end of an utterance starts no more, so the count stays at 2.
    l.now = 15 * 60 * 1000 - 1;
    l.finish(1);
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Speaking);
    EXPECT_EQ(l.engine.spoken.size(), 2);
    l.now = 15 * 60 * 1000;
    l.finish(1);
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Stopped);
    EXPECT_EQ(l.engine.spoken.size(), 2);

    // At the end of the chapter: the heading of the next one is not read.
    l.reader.setSleepTimer(SpeechReader::kSleepEndOfChapter);
    l.reader.setChapterStart([](int line) { return line == 0 || line == 33; });
    ASSERT_TRUE(l.reader.startAt(LinePosition{0, 31}));
    l.finish(5);
    EXPECT_EQ(l.engine.spoken.mid(2), (QStringList{QStringLiteral("好。"), QStringLiteral("好。")}));
    EXPECT_EQ(l.reader.state(), SpeechReader::State::Stopped);
}

TEST(SpeechSettings, AreKeptInTheirOwnSectionOfOptionsIni)
{
    TestFiles::TempAppHome home;
    const QString path = home.file(QStringLiteral("Options.ini"));
    TestFiles::writeFile(path, "[SPEECH]\r\nVoice=yue\r\nRate=300\r\nPitch=20\r\nVolume=60\r\nSleepTimer=-1\r\n");
    const Options read = readOptions(IniFile(path));
    EXPECT_EQ(read.SpeechVoice, QStringLiteral("yue"));
    EXPECT_EQ(read.SpeechRate, 300);
    EXPECT_EQ(read.SpeechPitch, 20);
    EXPECT_EQ(read.SpeechVolume, 60);
    // The file stores the number itself, so giving the constant another value would change what
    // saved settings mean.
    EXPECT_EQ(read.SleepTimer, SpeechReader::kSleepEndOfChapter);
    // Missing keys: Mandarin at espeak-ng's own pace, no sleep timer.
    const Options none = readOptions(IniFile(home.file(QStringLiteral("none.ini"))));
    EXPECT_EQ(none.SpeechVoice, QStringLiteral("cmn"));
    EXPECT_EQ(none.SpeechRate, 175);
    EXPECT_EQ(none.SleepTimer, SpeechReader::kSleepOff);
}
