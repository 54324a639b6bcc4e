#pragma once

#include "platform/Cp936Codec.h"

#include <QRandomGenerator>
#include <QString>

// Novel-like text for decoding tests, made from a seed: paragraphs indented with two ideographic
// spaces, sentences of GB2312 characters with a few GBK-only ones, Chinese punctuation, and now
// and then ASCII digits and letters. Every character is one code page 936 holds, so the text goes
// to code page 936, UTF-8 or UTF-16 and back unchanged.
namespace GbkNovelText {

// About `chars` characters (line breaks CR LF included).
inline QString make(qsizetype chars, quint32 seed)
{
    QRandomGenerator rng(seed);
    auto gbkChar = [&](int leadLow, int leadHigh, int trailLow, int trailHigh) {
        for (;;) {
            const char pair[2] = {char(rng.bounded(leadLow, leadHigh + 1)), char(rng.bounded(trailLow, trailHigh + 1))};
            const QString c = Cp936::toUnicode(QByteArrayView(pair, 2));
            if (c.size() == 1 && c[0].unicode() >= 0x4E00 && c[0].unicode() <= 0x9FA5)
                return c;
        }
    };
    static const QString punctuation = QStringLiteral("，，，。。！？、；：“”");
    QString text;
    text.reserve(chars + 64);
    while (text.size() < chars) {
        text += QStringLiteral("　　");
        const int sentences = int(rng.bounded(1, 6));
        for (int s = 0; s < sentences; ++s) {
            const int words = int(rng.bounded(4, 30));
            for (int w = 0; w < words; ++w) {
                const quint32 pick = rng.bounded(1000);
                if (pick < 970)
                    text += gbkChar(0xB0, 0xF7, 0xA1, 0xFE); // GB2312 hanzi
                else if (pick < 985)
                    text += gbkChar(0x81, 0xA0, 0x40, 0xFE); // GBK-only hanzi
                else
                    text += QString::number(rng.bounded(1, 2000)) + QLatin1Char(char('a' + rng.bounded(26)));
            }
            text += punctuation[rng.bounded(int(punctuation.size()))];
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace GbkNovelText
