/*
 * Checks the Big5 recognition at three depths: on raw bytes, on a file loaded from disk, and
 * through a reader session that may hold a kept encoding. Books derives each encoding from one
 * generated novel, and the tests take prefixes of its byte arrays. Each test that builds Books
 * asserts ScriptConverter::prepare first, because the constructor converts to Traditional at once.
 */
#include "Iconv.h"
#include "TestFiles.h"
#include "platform/Cp936Codec.h"
#include "reader/ReaderSession.h"
#include "records/BookRecords.h"
#include "script/ScriptConverter.h"
#include "text/Big5Recognizer.h"
#include "text/BookDecoder.h"
#include "text/BookEncoding.h"
#include "text/BookFigures.h"
#include "text/FileDigest.h"
#include "text/TextDecoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The generated novel in each encoding the recognition must tell apart: Simplified and Traditional
// (OpenCC s2tw) text in GBK and in GB18030 (with four-byte characters beyond GBK), and the
// Traditional text in Big5, what it cannot hold dropped as iconv -c drops it.
struct Books
{
    QByteArray gbkSimplified, gbkTraditional, gb18030Simplified, gb18030Traditional, big5;

    explicit Books(unsigned seed)
    {
        const QString simplified = TestFiles::novelText(120000, seed);
        gbkSimplified = Cp936::fromUnicode(simplified);
        gbkTraditional = ScriptConverter::toTraditional(gbkSimplified);
        // Read back from the converted GBK bytes, so the GBK, GB18030 and Big5 books share one
        // Traditional wording; gbkTraditional has to be filled before this.
        const QString traditional = Cp936::toUnicode(gbkTraditional);
        // Characters GBK lacks, every few lines: GB18030 takes four bytes for each.
        auto beyondGbk = [](QString text) {
            // Three characters, but five UTF-16 units: the first and the last are surrogate pairs.
            const QString extra = QString::fromUcs4(U"\U00020BB7䶮\U0002A6A5");
            for (qsizetype at = text.indexOf(u'\n'), n = 0; at >= 0; at = text.indexOf(u'\n', at + 1), ++n) {
                // n counts line breaks from 0, so the breaks numbered 0, 5, 10 and so on get the
                // characters just before them.
                if (n % 5 == 0) {
                    text.insert(at, extra);
                    // Steps back onto the same break: one at 100 now lies at 105, and the search
                    // goes on from 106. Without this the search would find that break again and
                    // count it twice.
                    at += extra.size();
                }
            }
            return text;
        };
        gb18030Simplified =
            iconvBytes(beyondGbk(simplified).toUtf8(), QStringLiteral("UTF-8"), QStringLiteral("GB18030"));
        gb18030Traditional =
            iconvBytes(beyondGbk(traditional).toUtf8(), QStringLiteral("UTF-8"), QStringLiteral("GB18030"));
        big5 = iconvBytes(traditional.toUtf8(), QStringLiteral("UTF-8"), QStringLiteral("BIG5"), true);
    }
};

} // namespace

TEST(Big5Recognizer, BooksOfEveryEncodingAndSize)
{
    ASSERT_TRUE(ScriptConverter::prepare(ScriptConverter::Target::Traditional).isEmpty());
    struct Case
    {
        const char *what;
        // A pointer to member, so one table serves the Books of each seed.
        QByteArray Books::*bytes;
        bool big5;
    };
    const Case kinds[] = {
        {"Big5", &Books::big5, true},
        {"GBK Simplified", &Books::gbkSimplified, false},
        {"GBK Traditional", &Books::gbkTraditional, false},
        {"GB18030 Simplified", &Books::gb18030Simplified, false},
        {"GB18030 Traditional", &Books::gb18030Traditional, false},
    };
    // The cut goes by bytes and may split the last character; the verdict must hold all the same.
    const qsizetype sizes[] = {2 << 10, 20 << 10, 200 << 10};
    for (const unsigned seed : {1u, 2u, 3u}) {
        const Books books(seed);
        for (const Case &c : kinds) {
            const QByteArray &whole = books.*c.bytes;
            // left() gives back the whole array when it is shorter than asked, so a small book
            // would quietly weaken the largest case.
            ASSERT_GT(whole.size(), 200 << 10) << c.what;
            for (const qsizetype size : sizes) {
                const QByteArray book = whole.left(size);
                const Big5Recognizer::Evidence e = Big5Recognizer::weigh(book);
                EXPECT_EQ(e.isBig5(), c.big5)
                    << c.what << ", " << size << " bytes, seed " << seed << ": Big5 reading " << e.big5.common << "/"
                    << e.big5.pairs << " common, " << e.big5.malformed << " malformed; GBK reading " << e.gbk.common
                    << "/" << e.gbk.pairs << ", " << e.gbk.malformed << " malformed";
            }
        }
    }
}

TEST(Big5Recognizer, DoubtfulTextStaysCodePage936)
{
    const QByteArray phrase = iconvBytes(QStringLiteral("話說天下大勢，分久必合。").toUtf8(), QStringLiteral("UTF-8"),
                                         QStringLiteral("BIG5"));
    // With an empty phrase the loop below would still end, but long5 would hold nothing except
    // line breaks.
    ASSERT_FALSE(phrase.isEmpty());
    QByteArray long5;
    // The phrase's 12 characters take 24 bytes, 26 with the line break, so the loop stops after
    // 154 rounds at 4004 bytes.
    while (long5.size() < 4000)
        long5 += phrase + "\r\n";
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool big5;
    };
    // The filler of HeadBytes puts the first Big5 byte just past the head. In the last case 80 bad
    // bytes after 4004 good ones are enough to turn the verdict.
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"ASCII only", QByteArray(5000, 'a'), false},
        {"a few Big5 characters", phrase.repeated(2), false},
        {"enough of them", long5, true},
        {"the text ends at a NUL before them", "x" + QByteArray(1, '\0') + long5, false},
        {"beyond the head", QByteArray(Big5Recognizer::HeadBytes, 'a') + long5, false},
        {"bytes Big5 has no place for", long5 + QByteArray("\x80\xff\xa1\x30").repeated(20), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Big5Recognizer::isBig5(c.bytes), c.big5) << c.what;
}

TEST(Big5Recognizer, ARecognisedBig5BookDecodesAsAChosenOne)
{
    ASSERT_TRUE(ScriptConverter::prepare(ScriptConverter::Target::Traditional).isEmpty());
    const Books books(4);
    const QByteArray big5 = books.big5.left(20 << 10);
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir, QStringLiteral("big5.txt"), big5);

    DecodedText recognised;
    DecodedText chosen;
    ASSERT_EQ(loadTextFile(path, recognised), EncodingBig5);
    ASSERT_EQ(loadTextFileAs(path, BookEncoding::Big5, chosen), EncodingBig5);
    EXPECT_EQ(recognised.lines(), chosen.lines());
    // More than five lines, so the last one, which the cut may have damaged, stays out of the
    // comparison below.
    ASSERT_GT(recognised.lineCount(), 5);
    // The Traditional text the book was made of, line by line.
    const QList<QByteArray> made = splitTextLines(books.gbkTraditional).lines();
    // Decoded lines are compared as code page 936 bytes. This holds only while these five lines
    // have no character that Big5 lacks, since such characters were dropped from the Big5 book.
    EXPECT_EQ(recognised.lines().mid(0, 5), made.mid(0, 5));
    EXPECT_EQ(BookEncodings::paneCaption(BookEncoding::Auto, EncodingBig5), QStringLiteral(" Big5编码 "));

    // The companion's counting as the book lies is for code page 936 alone.
    BookFigures figures;
    EXPECT_EQ(StreamedFigures::count(path, figures), StreamedFigures::Outcome::Whole);
    const QString gbk = TestFiles::write(dir, QStringLiteral("gbk.txt"), books.gbkTraditional.left(20 << 10));
    EXPECT_EQ(StreamedFigures::count(gbk, figures), StreamedFigures::Outcome::Counted);
    EXPECT_EQ(figures.encoding, EncodingAnsi);
}

namespace {

ReaderSession::OpenResult openAndWait(ReaderSession &session, const QString &path)
{
    // The result is taken from waitForOpen, so the callers look at the session only once the open
    // has ended.
    session.open(path);
    return session.waitForOpen();
}

} // namespace

// An encoding the reader keeps for the book (Data/Encoding.dat) is not second-guessed.
TEST(Big5Recognizer, AKeptEncodingWinsOverTheRecognition)
{
    ASSERT_TRUE(ScriptConverter::prepare(ScriptConverter::Target::Traditional).isEmpty());
    // Declared before the session, so it is destroyed after it.
    TestFiles::TempAppHome home(false);
    const Books books(5);
    QTemporaryDir dir;
    const QByteArray big5 = books.big5.left(20 << 10);
    const QString path = TestFiles::write(dir, QStringLiteral("big5.txt"), big5);
    const QString other = TestFiles::write(dir, QStringLiteral("other.txt"), "other\r\n");
    ReaderSession session;
    session.setRecords(BookRecords());

    ASSERT_EQ(openAndWait(session, path), ReaderSession::OpenResult::Opened);
    EXPECT_EQ(session.encoding(), BookEncoding::Auto);
    // encoding() tells the choice, still Auto here, while encodingCode() tells what the bytes were
    // read as.
    EXPECT_EQ(session.encodingCode(), EncodingBig5);

    // Written through a separate BookRecords under the file's digest, so the session can learn of
    // it only from what is stored. An empty string means success.
    ASSERT_EQ(BookRecords().rememberEncoding(fileDigest(path), BookEncoding::Gbk), QString());
    // Another book comes in between, so the next open returns to a book that is no longer the
    // current one.
    ASSERT_EQ(openAndWait(session, other), ReaderSession::OpenResult::Opened);
    ASSERT_EQ(openAndWait(session, path), ReaderSession::OpenResult::Opened);
    EXPECT_EQ(session.encoding(), BookEncoding::Gbk);
    EXPECT_EQ(session.encodingCode(), EncodingAnsi);
    // Read as GBK, the line keeps the file's own bytes up to the first CR, with no conversion from
    // Big5.
    EXPECT_EQ(session.pages().line(0, 0).toByteArray(), big5.left(big5.indexOf('\r')));
}
