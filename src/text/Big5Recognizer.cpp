#include "text/Big5Recognizer.h"

#include "platform/CharsetBytes.h"

#include <QString>
#include <bitset>
#include <memory>

namespace Big5Recognizer {

namespace {

// About 800 of the most frequent characters of Chinese novels, modern and classical, in their
// Simplified and their Traditional (Taiwan) forms: together about three characters in four of a
// novel's text in either script.
constexpr char16_t kCommon[] =
    u"的一是不了人我在有他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于着下自之年过发后"
    u"作里用道行所然家种事成方多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心她本前开但因"
    u"只从想实日军者意无力它与长把机十民第公此已工使情明性知全三又关点正业外将两高间由问很最重并物手应"
    u"战向头文体政美相见被利什二等产或新己制身果加西斯月话合回特代内信表化老给世位次度门任常先海通教儿"
    u"原东声提立及比员解水名真论处走义各入几口认条平系气题活尔更别打女变四神总何电数安少报才结反受目太"
    u"量再感建务做接必场件计管期市直德资命山金指克许统区保至队形社便空决治展马科司五基眼书非则听白却界"
    u"达光放强即像难且权思王象完设式色路记南品住告类求据程北边死张该交规万取拉格望觉术领共确传师观清今"
    u"切院让识候带导争运笑飞风步改收根干造言联持组每济车亲极林服快办议往元英士证近失转夫令准布始怎呢存"
    u"未远叫台单影具罗字爱击流备兵连调深商算质团集百需价花党华城石级整府离况亚请技际约示复病息究线似官"
    u"火断精满支视消越器容照须九增研写称企八功吗包片史委乎查轻易早曾除农找装广显吧阿李标谈吃图念六引历"
    u"首医局突专费号尽另周较注语仅考落青随选列曰玉宝贾江宋众姐杀若酒操州哥娘母吾忙坐寨武云罢倒曹乃敢弟"
    u"兄孙凤孔皆玄吴汉爷刘夜喜急奶送守拿待刀赶房欲阵贼船闻虽谁半甚胜姑黄松故袭汝忽拜遂黛春魏亦千杨银婆"
    u"迎冲余惊丫妹诸退衣救左钱齐薛逵怕钗喝父既唤香答红矣休伏臣右庄礼尚差寻妇投旗侯降留宗哭探毕朝忠细這"
    u"個們來爲國說時會對於過發後裏種經麼學現當沒動還進樣開從實軍無與長機關點業將兩間問並應戰頭體見產話"
    u"內給門兒東聲員論處義幾認條氣題爾別變總電數報結務場計資許統區隊決馬書則聽卻達強難權設記類據邊張該"
    u"規萬覺術領確傳師觀讓識帶導爭運飛風乾聯組濟車親極辦議證轉準遠臺單羅愛擊備連調質團價黨華級離況亞請"
    u"際約覆線斷滿視須寫稱嗎輕農裝廣顯標談喫圖歷醫專費號盡較語僅隨選寶賈衆殺雲罷孫鳳吳漢爺劉趕陣賊聞雖"
    u"誰勝黃襲楊銀衝餘驚諸錢齊釵喚紅莊禮尋婦畢細為著裡眾";

// The double-byte codes of the common characters in one charset, indexed by lead << 8 | trail.
using CodeSet = std::bitset<0x10000>;

std::unique_ptr<CodeSet> commonCodes(const char *charset)
{
    auto set = std::make_unique<CodeSet>();
    for (const QChar c : QStringView(kCommon)) {
        const QByteArray code = CharsetBytes::encode(charset, QStringView(&c, 1));
        if (code.size() == 2)
            set->set(size_t(static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1])));
    }
    return set;
}

const CodeSet &gbkCommon()
{
    static const std::unique_ptr<CodeSet> set = commonCodes("GBK");
    return *set;
}

const CodeSet &big5Common()
{
    static const std::unique_ptr<CodeSet> set = commonCodes("Big5");
    return *set;
}

bool inRange(unsigned char b, unsigned char low, unsigned char high)
{
    return b >= low && b <= high;
}

// The length of the character at p in one charset (left bytes there): 0 for a byte that starts
// no well-formed character, -1 for one cut by the end of the head.
using CharacterLength = int (*)(const unsigned char *p, qsizetype left);

// GBK: lead 81-FE, trail 40-7E or 80-FE; GB18030 adds lead, 30-39, 81-FE, 30-39.
int gbkLength(const unsigned char *p, qsizetype left)
{
    if (!inRange(p[0], 0x81, 0xFE))
        return 0;
    if (left < 2)
        return -1;
    if (inRange(p[1], 0x40, 0x7E) || inRange(p[1], 0x80, 0xFE))
        return 2;
    if (!inRange(p[1], 0x30, 0x39))
        return 0;
    if (left < 4)
        return -1;
    return inRange(p[2], 0x81, 0xFE) && inRange(p[3], 0x30, 0x39) ? 4 : 0;
}

// Big5: lead 81-FE, trail 40-7E or A1-FE.
int big5Length(const unsigned char *p, qsizetype left)
{
    if (!inRange(p[0], 0x81, 0xFE))
        return 0;
    if (left < 2)
        return -1;
    return inRange(p[1], 0x40, 0x7E) || inRange(p[1], 0xA1, 0xFE) ? 2 : 0;
}

Reading read(const unsigned char *p, qsizetype n, CharacterLength length, const CodeSet &common)
{
    Reading r;
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = length(p + i, n - i);
        if (len < 0)
            break;
        if (len == 0) {
            ++r.malformed;
            ++i;
            continue;
        }
        ++r.pairs;
        if (len == 2 && common.test(size_t(p[i] << 8 | p[i + 1])))
            ++r.common;
        i += len;
    }
    return r;
}

} // namespace

bool Evidence::isBig5() const
{
    return big5.common >= MinCommon && big5.common >= CommonRatio * gbk.common &&
           big5.malformed * PairsPerMalformed <= big5.pairs;
}

Evidence weigh(QByteArrayView bytes)
{
    // The text ends at its first NUL, as the decoder reads it.
    QByteArrayView head = bytes.first(std::min(bytes.size(), HeadBytes));
    if (const qsizetype nul = head.indexOf('\0'); nul >= 0)
        head = head.first(nul);
    const auto *p = reinterpret_cast<const unsigned char *>(head.data());
    return Evidence{read(p, head.size(), gbkLength, gbkCommon()), read(p, head.size(), big5Length, big5Common())};
}

bool isBig5(QByteArrayView bytes)
{
    return weigh(bytes).isBig5();
}

} // namespace Big5Recognizer
