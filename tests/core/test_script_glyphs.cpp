#include "platform/Cp936Codec.h"
#include "platform/FontSupport.h"
#include "script/ScriptConverter.h"

#include <QFont>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// GB2312's first level: the 3,755 ideographs chosen as the commonest in use, at 0xB0A1..0xD7F9.
QList<char32_t> commonIdeographs()
{
    QList<char32_t> out;
    for (int hi = 0xB0; hi <= 0xD7; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            const char bytes[] = {char(hi), char(lo)};
            const QString c = Cp936::toUnicode(QByteArray(bytes, 2));
            if (c.size() == 1 && c.at(0).script() == QChar::Script_Han)
                out.append(c.at(0).unicode());
        }
    }
    return out;
}

// Novel-like lines: an indent, clauses of the common ideographs between commas and full stops, a
// quoted speech now and then, so the phrase dictionaries see words next to each other.
QString novelText(const QList<char32_t> &ideographs)
{
    QString text;
    for (qsizetype i = 0; i < ideographs.size(); ++i) {
        if (i % 36 == 0)
            text += QStringLiteral("\r\n　　");
        if (i % 72 == 20)
            text += QStringLiteral("道：“");
        text += QString::fromUcs4(&ideographs[i], 1);
        if (i % 72 == 30)
            text += QStringLiteral("。”");
        else if (i % 9 == 8)
            text += (i % 27 == 26) ? QStringLiteral("。") : QStringLiteral("，");
    }
    return text;
}

QRawFont pageFace()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(FontSupport::pointsToPixels(11));
    return QRawFont::fromFont(font);
}

} // namespace

TEST(ScriptGlyphs, TraditionalTextOfCommonCharactersHasNoNewBoxesInThePageFace)
{
    const QRawFont face = pageFace();
    ASSERT_TRUE(face.isValid());
    ASSERT_EQ(face.familyName().toLower(), FontSupport::songFamily().toLower());
    // The check can see a box: the form of 为 another table writes is not in the face.
    ASSERT_FALSE(face.supportsCharacter(char32_t(0x7232))) << "爲";
    ASSERT_TRUE(face.supportsCharacter(char32_t(0x70BA))) << "為";

    const QList<char32_t> common = commonIdeographs();
    ASSERT_EQ(common.size(), 3755);
    const QString source = novelText(common);
    const QString converted = Cp936::toUnicode(ScriptConverter::toTraditional(Cp936::fromUnicode(source)));
    ASSERT_TRUE(ScriptConverter::lastError().isEmpty()) << ScriptConverter::lastError().toStdString();

    // The tables convert character for character here, so places line up.
    const QList<uint> in = source.toUcs4();
    const QList<uint> out = converted.toUcs4();
    ASSERT_EQ(in.size(), out.size());
    int changed = 0;
    QString newBoxes;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == out[i])
            continue;
        ++changed;
        if (!face.supportsCharacter(char32_t(out[i])) && face.supportsCharacter(char32_t(in[i])))
            newBoxes += QString::fromUcs4(reinterpret_cast<const char32_t *>(&in[i]), 1) + u'>' +
                        QString::fromUcs4(reinterpret_cast<const char32_t *>(&out[i]), 1) + u' ';
    }
    EXPECT_GT(changed, 1000); // the text really turned Traditional
    EXPECT_TRUE(newBoxes.isEmpty()) << newBoxes.toStdString();
    EXPECT_TRUE(converted.contains(QStringLiteral("為")));

    // And back: the Simplified text returns.
    const QString back = Cp936::toUnicode(ScriptConverter::toSimplified(Cp936::fromUnicode(converted)));
    qsizetype differ = 0;
    for (qsizetype i = 0; i < std::min(back.size(), source.size()); ++i)
        differ += back.at(i) != source.at(i) ? 1 : 0;
    EXPECT_EQ(back.size(), source.size());
    EXPECT_LT(differ, source.size() / 100) << "characters that did not come back: " << differ;
}
