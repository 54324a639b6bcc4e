/*
 * Checks the conversion of book bytes between Simplified and Traditional Chinese, both when the
 * dictionaries load and when they don't. Cases are written as UTF-16 literals, turned into code
 * page 936 bytes, converted, and compared byte for byte with the expected text encoded the same
 * way. The converter is reached through static calls, so its data folder and last error are shared
 * by the tests; those that point it at a temporary folder hold a guard that puts the stock one
 * back. The failure tests call prepare first to get the error, then convert to see that the text
 * comes back as it went in.
 */
#include "TestFiles.h"
#include "platform/BookTextCodec.h"
#include "platform/Cp936Codec.h"
#include "script/ScriptConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Stops at the first NUL, since fromUtf16 gets no length. Expected characters outside code page
// 936 go through BookText::fromUnicode instead.
QByteArray gbk(const char16_t *text)
{
    return Cp936::fromUnicode(QString::fromUtf16(text));
}

// Restores the stock data folder however a test ends.
struct DataFolderGuard
{
    // Read when the guard is constructed, so the guard has to be declared before the test calls
    // setDataFolder.
    QString saved = ScriptConverter::dataFolder();
    // Runs on the early return of a failed ASSERT too, so later tests don't inherit a temporary
    // folder.
    ~DataFolderGuard()
    {
        ScriptConverter::setDataFolder(saved);
    }
};

struct WordCase
{
    const char16_t *in;
    const char16_t *out;
};
} // namespace

TEST(ScriptConverter, TraditionalConvertsWordsAsWords)
{
    // The same character must come out differently by word: 发 gives 髮 in 头发 but 發 in 发展, and 后
    // stays in 皇后 but turns to 後 in 后来. A character-by-character table could not pass both.
    const WordCase cases[] = {
        {u"头发", u"頭髮"},
        {u"皇后", u"皇后"},
        {u"发展", u"發展"},
        {u"后来", u"後來"},
        {u"干净", u"乾淨"},
        {u"一只猫", u"一隻貓"},
        {u"历史", u"歷史"},
        {u"里面", u"裡面"},
        {u"为什么", u"為什麼"},
        {u"第一回 甄士隐梦幻识通灵", u"第一回 甄士隱夢幻識通靈"},
        {u"Chapter 1: abc", u"Chapter 1: abc"},
        {u"　　宝玉笑道：“头发乱了。”", u"　　寶玉笑道：“頭髮亂了。”"},
    };
    for (const WordCase &c : cases)
        EXPECT_EQ(ScriptConverter::toTraditional(gbk(c.in)), gbk(c.out)) << QString::fromUtf16(c.in).toStdString();
    EXPECT_TRUE(ScriptConverter::lastError().isEmpty());
}

TEST(ScriptConverter, SimplifiedConvertsWordsAsWords)
{
    // 頭髮 and 發展 both come back to 发, 為 and 爲 both to 为, and 头发, already Simplified, is left alone.
    const WordCase cases[] = {
        {u"頭髮", u"头发"},         {u"皇后", u"皇后"},       {u"發展", u"发展"}, {u"後來", u"后来"},
        {u"乾淨", u"干净"},         {u"麪條", u"面条"},       {u"歷史", u"历史"}, {u"头发", u"头发"},
        {u"寶玉笑道", u"宝玉笑道"}, {u"abc 123", u"abc 123"}, {u"為爲", u"为为"}, {u"裡面", u"里面"},
    };
    for (const WordCase &c : cases)
        EXPECT_EQ(ScriptConverter::toSimplified(gbk(c.in)), gbk(c.out)) << QString::fromUtf16(c.in).toStdString();
}

TEST(ScriptConverter, EmptyTextStaysEmpty)
{
    EXPECT_EQ(ScriptConverter::toSimplified(QByteArray()), QByteArray());
    EXPECT_EQ(ScriptConverter::toTraditional(QByteArray("")), QByteArray());
    EXPECT_EQ(ScriptConverter::toTraditional(QByteArray("   ")), QByteArray("   "));
}

TEST(ScriptConverter, ResultsOutsideTheCodePageTakeTheirGb18030Codes)
{
    // 鲃 becomes U+4C3E and 俓 U+201F9 in OpenCC's tables, neither of which code page 936 holds.
    EXPECT_EQ(ScriptConverter::toTraditional(gbk(u"鲃鱼")), BookText::fromUnicode(u"\u4C3E") + gbk(u"魚"));
    EXPECT_EQ(ScriptConverter::toSimplified(gbk(u"俓直")),
              BookText::fromUnicode(QString::fromUcs4(U"\U000201F9")) + gbk(u"直"));
    // Being above U+FFFF, the character is a surrogate pair in the QString, yet must come out as
    // one four-byte code.
    EXPECT_EQ(BookText::fromUnicode(QString::fromUcs4(U"\U000201F9")).size(), 4);
}

TEST(ScriptConverter, TextAroundNulBytesIsConverted)
{
    // The NUL is joined on as a counted byte, as one inside a literal would end it.
    const QByteArray in = gbk(u"头发") + QByteArray(1, '\0') + gbk(u"后来");
    EXPECT_EQ(ScriptConverter::toTraditional(in), gbk(u"頭髮") + QByteArray(1, '\0') + gbk(u"後來"));
}

TEST(ScriptConverter, MissingDataIsReportedAndKeepsTheText)
{
    DataFolderGuard guard;
    QTemporaryDir empty;
    ScriptConverter::setDataFolder(empty.path());
    const QString error = ScriptConverter::prepare(ScriptConverter::Target::Simplified);
    EXPECT_TRUE(error.contains(QStringLiteral("tw2s.json"))) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法加载简繁转换数据"))) << error.toStdString();
    const QByteArray text = gbk(u"頭髮");
    EXPECT_EQ(ScriptConverter::toSimplified(text), text); // kept, not blanked
    EXPECT_EQ(ScriptConverter::lastError(), error);
    EXPECT_TRUE(ScriptConverter::prepare(ScriptConverter::Target::Traditional).contains(QStringLiteral("s2tw.json")));
}

TEST(ScriptConverter, BrokenDataIsReportedAndKeepsTheText)
{
    DataFolderGuard guard;
    QTemporaryDir dir;
    // A configuration whose dictionary is not there, and one that is not JSON at all.
    TestFiles::write(dir, QStringLiteral("tw2s.json"),
                     R"({"name":"x","segmentation":{"type":"mmseg","dict":{"type":"ocd2","file":"Nowhere.ocd2"}},)"
                     R"("conversion_chain":[{"dict":{"type":"ocd2","file":"Nowhere.ocd2"}}]})");
    TestFiles::write(dir, QStringLiteral("s2tw.json"), "{ not json");
    ScriptConverter::setDataFolder(dir.path());
    const QString simplified = ScriptConverter::prepare(ScriptConverter::Target::Simplified);
    const QString traditional = ScriptConverter::prepare(ScriptConverter::Target::Traditional);
    EXPECT_TRUE(simplified.contains(QStringLiteral("Nowhere.ocd2"))) << simplified.toStdString();
    EXPECT_FALSE(traditional.isEmpty());
    // Holds both scripts, so a working conversion in either direction would change it.
    const QByteArray text = gbk(u"头发 頭髮");
    EXPECT_EQ(ScriptConverter::toSimplified(text), text);
    EXPECT_EQ(ScriptConverter::toTraditional(text), text);
}

TEST(ScriptConverter, ConvertersAreLoadedOnceAndKept)
{
    DataFolderGuard guard;
    QTemporaryDir dir;
    // The guard has already saved the stock folder's path, which is the source for the copies.
    const QDir stock(guard.saved);
    // tw2s.json is left out on purpose: the last check needs the Simplified converter to fail
    // here.
    for (const QString &name : {QStringLiteral("s2tw.json"), QStringLiteral("STPhrases.ocd2"),
                                QStringLiteral("STCharacters.ocd2"), QStringLiteral("TWVariants.ocd2")})
        ASSERT_TRUE(QFile::copy(stock.filePath(name), dir.filePath(name))) << name.toStdString();
    ScriptConverter::setDataFolder(dir.path());
    EXPECT_EQ(ScriptConverter::toTraditional(gbk(u"头发")), gbk(u"頭髮"));
    // Once loaded, the converter no longer needs its files.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    // A different word from the first, so it has to be looked up after the files are removed.
    EXPECT_EQ(ScriptConverter::toTraditional(gbk(u"发展")), gbk(u"發展"));
    EXPECT_TRUE(ScriptConverter::prepare(ScriptConverter::Target::Traditional).isEmpty());
    // A failed load is remembered, not retried line after line.
    EXPECT_FALSE(ScriptConverter::prepare(ScriptConverter::Target::Simplified).isEmpty());
}
