/*
 * Writes a made-up Chinese novel in UTF-8 from a seed and a number of chapters. utf8 hands both to
 * a Writer, whose book calls chapter, which builds its lines from paragraphs, sentences and words
 * and appends them to m_out through line. All random choices draw from the one m_rng, so adding,
 * removing or moving a draw changes the text after it. Lengths are measured in code page 936
 * bytes, not in the UTF-8 bytes actually stored.
 */
#include "NovelText.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace NovelText {

namespace {

// splitmix64: tiny and the same on every platform and library version, so the book never changes.
class Random
{
public:
    // The seed is widened before 1 is added, so the largest unsigned value does not wrap to 0, and
    // seed 0 still starts from a non-zero state.
    explicit Random(unsigned seed) : m_state(0x9E3779B97F4A7C15ULL * (uint64_t(seed) + 1)) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [low, high].
    int between(int low, int high)
    {
        // high must not be below low, as high equal to low - 1 would divide by zero. For
        // between(1, 4) the remainder is 0 to 3 and the result 1 to 4.
        return low + int(next() % uint64_t(high - low + 1));
    }
    bool percent(int p)
    {
        // percent(20) holds for the draws 1 to 20 out of 100.
        return between(1, 100) <= p;
    }
    template <typename List> std::string_view pick(const List &list)
    {
        // The list must not be empty. The result is a view, valid here because the words lie in
        // string literals.
        return list[next() % std::size(list)];
    }

private:
    uint64_t m_state;
};

// Simplified words and phrases of GB2312, as a classical novel uses them.
constexpr std::string_view kWords = "只见 那人 说道 心中 不知 如何 却说 原来 一日 众人 大喜 "
                                    "便是 将军 丞相 兄弟 姑娘 太太 老爷 宝玉 黛玉 宝钗 凤姐 "
                                    "袭人 刘备 关羽 张飞 曹操 孔明 宋江 武松 李逵 林冲 天下 "
                                    "城中 山下 门外 庙里 酒店 客人 银子 书信 兵马 粮草 笑道 "
                                    "叹道 问道 答应 回来 出去 进来 起身 坐下 吃酒 饮茶 看时 "
                                    "听得 忽然 正是 果然 只得 不敢 连忙 急忙 一面 一边 如今 "
                                    "当下 次日 三更 黄昏 月色 春风 秋雨 江湖 好汉 英雄 故事 "
                                    "世界 明白 什么 怎么 这里 那里 我们 你们 他们 自己 东西 "
                                    "事情 时候 已经 还有 没有 可是 因为 所以 于是 然而 虽然 "
                                    "但是 一个 两个 三人 十分 百姓 千里 万两 手中 眼前 身上 "
                                    "面前 背后 路上 马上 刀枪 宝剑 衣裳 花园 梅花 杨柳 池塘 "
                                    "小船 大雪 风雨 灯火 琴棋书画 天色已晚 不在话下 话说 "
                                    "看官听说 正所谓 有诗为证 的 了 是 在 又 也 便 就 都 与 把 "
                                    "被 将 向 从 到 和 说 看 走";

// Traditional words and rare given-name characters: in code page 936, not in GB2312.
constexpr std::string_view kGbkWords = "們 說道 這裡 時 來 國家 學問 長安 開門 見面 問題 還有 "
                                       "發現 經過 動靜 從此 關係 當時 點頭 義氣 兒子 寶劍 劉備 "
                                       "張飛 趙雲 諸葛亮 嬛 堃 喆 犇 昇 鎔 玥 珺 琤 麼 歲 將軍 "
                                       "聽聞 樓閣";

// A list that runs over several source lines needs the space before each closing quote, or the
// words on both sides of the break would join.
constexpr std::string_view kNames = "宝玉 黛玉 凤姐 刘备 孔明 宋江 武松 林冲 趙雲 劉備 王熙鳳 "
                                    "Tom";
constexpr std::string_view kSays[] = {"道", "笑道", "叹道", "说", "問", "喝道"};
// Repeated entries act as weights: the comma is drawn two times in four, and the full stop below
// three times in six.
constexpr std::string_view kClauseEnds[] = {"，", "，", "、", "；"};
constexpr std::string_view kSentenceEnds[] = {"。", "。", "。", "！", "？", "……"};
// Marks around a few words: book titles, asides, quotations, the GBK dash and middle dot.
constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
    {"《", "》"}, {"（", "）"}, {"「", "」"}, {"『", "』"}, {"【", "】"}, {"——", "——"}, {"·", "·"}};
constexpr std::string_view kAscii[] = {"OK",           "No.7",      "1024",   "3.14",  "A-B", "www.example.com",
                                       "Hello, world", "x = y + 1", "[note]", "(sic)", "50%", "#3"};
constexpr std::string_view kFullWidth[] = {"ＡＢＣ", "１２３", "ＱＱ", "ｘｙｚ", "〇", "～", "￥", "＃"};
constexpr std::string_view kEnglish = "The river runs east and the heroes are gone like waves on sand, again";
// The index is the number itself; the empty entry for 0 keeps the others in step.
constexpr std::string_view kNumerals[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// The words of a list written with a space between them.
std::vector<std::string_view> split(std::string_view list)
{
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start < list.size();) {
        // After the last word find gives npos, which min turns into the list's length. start then
        // moves past the end and stops the loop. Two spaces in a row would yield an empty word.
        const std::size_t end = std::min(list.find(' ', start), list.size());
        words.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        // Three bytes reach up to U+FFFF, enough for the ideographs drawn here. U+4E00 becomes E4
        // B8 80.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Code page 936 bytes of UTF-8 text of this book: one for ASCII, two for everything else.
std::size_t gbkBytes(std::string_view utf8)
{
    std::size_t n = 0;
    // Only the first byte of a UTF-8 character counts, and continuation bytes add 0. One Chinese
    // character and one ASCII letter are 4 bytes in UTF-8 and give 3 here.
    for (const char c : utf8)
        n += (c & 0x80) == 0 ? 1 : (c & 0xC0) == 0xC0 ? 2 : 0;
    return n;
}

// 1 to 999 in Chinese numerals, as chapter headings write them.
std::string chineseNumber(int n)
{
    std::string s;
    if (n >= 100) {
        s += kNumerals[std::size_t(n / 100)];
        s += "百";
        n %= 100;
        // 零 marks an empty tens place: 105 is 一百零五, while 110 is 一百一十 and 100 just 一百.
        if (n > 0 && n < 10)
            s += "零";
    }
    if (n >= 10) {
        // The 一 before 十 is left out only when nothing precedes it: 12 is 十二, but 112 is 一百一十二.
        if (n / 10 > 1 || !s.empty())
            s += kNumerals[std::size_t(n / 10)];
        s += "十";
        n %= 10;
    }
    if (n > 0)
        s += kNumerals[std::size_t(n)];
    return s;
}

class Writer
{
public:
    explicit Writer(unsigned seed)
        : m_rng(seed), m_words(split(kWords)), m_gbkWords(split(kGbkWords)), m_names(split(kNames)),
          m_english(split(kEnglish))
    {
    }

    // Can be called once for each Writer, because the text is moved out at the end. chapters
    // should stay within the 999 that chineseNumber can write.
    std::string book(int chapters)
    {
        line("《" + phrase(4) + "》");
        line("");
        for (int c = 1; c <= chapters; ++c)
            chapter(c);
        line("（全书完）");
        return std::move(m_out);
    }

private:
    void line(const std::string &text)
    {
        m_out += text;
        m_out += "\r\n";
    }

    // One word: mostly GB2312 words, now and then a GBK word, any unified ideograph, ASCII or a
    // full-width letter.
    std::string word()
    {
        // The bounds are cumulative: 80 in 100 common words, 8 GBK words, 4 single ideographs, 3
        // ASCII, 2 full-width and 3 bracketed.
        const int r = m_rng.between(1, 100);
        if (r <= 80)
            return std::string(m_rng.pick(m_words));
        if (r <= 88)
            return std::string(m_rng.pick(m_gbkWords));
        if (r <= 92) {
            std::string s;
            appendUtf8(s, char32_t(m_rng.between(0x4E00, 0x9FA5)));
            return s;
        }
        if (r <= 95) {
            const std::string_view a = m_rng.pick(kAscii);
            if (m_rng.percent(50))
                return std::string(a);
            // Round brackets matter: braces would make a string of two characters, the first with
            // code 1.
            std::string spaced(1, ' ');
            spaced.append(a).push_back(' ');
            return spaced;
        }
        if (r <= 97)
            return std::string(m_rng.pick(kFullWidth));
        // One index picks the pair, so the closing mark fits the opening one.
        const auto &[open, close] = kBrackets[m_rng.next() % std::size(kBrackets)];
        return std::string(open) + std::string(m_rng.pick(m_words)) + std::string(close);
    }

    std::string phrase(int words)
    {
        std::string s;
        for (int i = 0; i < words; ++i)
            s += m_rng.pick(m_words);
        return s;
    }

    std::string sentence()
    {
        std::string s;
        // Clause marks stand only between clauses: three clauses get two of them, and the last is
        // followed by the sentence end.
        for (int clauses = m_rng.between(1, 4); clauses > 0; --clauses) {
            for (int w = m_rng.between(2, 7); w > 0; --w)
                s += word();
            if (clauses > 1)
                s += m_rng.pick(kClauseEnds);
        }
        s += m_rng.pick(kSentenceEnds);
        if (m_rng.percent(20)) // somebody speaks
            s = std::string(m_rng.pick(m_names)) + std::string(m_rng.pick(kSays)) + "：“" + s + "”";
        return s;
    }

    // A paragraph of about `bytes` code page 936 bytes.
    std::string paragraph(std::size_t bytes)
    {
        std::string s;
        // The length is checked before each sentence, so the result is never shorter than asked
        // and runs over by less than the last sentence.
        while (gbkBytes(s) < bytes)
            s += sentence();
        return s;
    }

    std::string english(int words)
    {
        std::string s;
        for (int i = 0; i < words; ++i) {
            if (i)
                s += ' ';
            s += m_rng.pick(m_english);
        }
        return s + ".";
    }

    std::string indent()
    {
        const int r = m_rng.between(1, 100);
        return r <= 70 ? "　　" : r <= 85 ? "    " : r <= 92 ? "\t" : "";
    }

    void chapter(int number)
    {
        line("第" + chineseNumber(number) + (m_rng.percent(50) ? "回" : "章") + "　" + phrase(3) + "，" + phrase(3));
        line("");
        // Counts text lines with their CR LF, but not the heading or the gap lines, so a chapter
        // comes to somewhat more than 30000 bytes. A long paragraph at the end can add thousands
        // more.
        std::size_t written = 0;
        while (written < 30000) {
            const int r = m_rng.between(1, 100);
            std::string text;
            if (r <= 15) // a word or two said
                text = m_rng.percent(50) ? "“" + word() + "！”" : word() + "。";
            else if (r <= 25) // several thousand bytes in one line
                text = paragraph(std::size_t(m_rng.between(3000, 9000)));
            else if (r <= 28)
                text = english(m_rng.between(3, 40));
            else if (r <= 30)
                text = "＊　　＊　　＊";
            else
                text = paragraph(std::size_t(m_rng.between(20, 400)));
            text = indent() + text;
            written += gbkBytes(text) + 2;
            line(text);
            // 55 in 100 lines are followed by an empty line, 5 by white space alone and 40 by the
            // next text directly.
            const int gap = m_rng.between(1, 100);
            if (gap <= 55)
                line("");
            else if (gap <= 60) // a line of nothing but white space, as pasted text has
                line(m_rng.percent(50) ? "　　" : "      \t\t");
        }
    }

    Random m_rng;
    // Views into the literals above, split once for each Writer.
    const std::vector<std::string_view> m_words, m_gbkWords, m_names, m_english;
    std::string m_out;
};

} // namespace

// With chapters at 0 the book is just its title, an empty line and the closing line.
std::string utf8(unsigned seed, int chapters)
{
    return Writer(seed).book(chapters);
}

} // namespace NovelText
