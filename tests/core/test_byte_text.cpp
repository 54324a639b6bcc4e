/*
 * Pins down the byte-level rules for trimming, blank checks and line breaks, where bytes above 32
 * count as text and splitting and joining treat the last line's break alike.
 */
#include "platform/ByteText.h"
#include "platform/Cp936Codec.h"

#include <QString>
#include <gtest/gtest.h>

TEST(ByteText, TrimRemovesOnlyBytesUpTo32)
{
    // Only the ends are trimmed; the space inside the text stays.
    EXPECT_EQ(ByteText::trimControlBytes(QByteArrayView(" \t\x01 text here \r\n\x1f ")), QByteArray("text here"));
    EXPECT_EQ(ByteText::trimControlBytes(QByteArrayView(" \t ")), QByteArray());
    EXPECT_EQ(ByteText::trimControlBytes(QByteArrayView()), QByteArray());
    // The ideographic-space indent (A1 A1) of a novel's first line stays; 0x7F and 0xA0 stay too.
    const QByteArray indented = Cp936::fromUnicode(QStringLiteral("　　第一回"));
    EXPECT_EQ(ByteText::trimControlBytes(" " + indented + " "), indented);
    EXPECT_EQ(ByteText::trimControlBytes(QByteArrayView("\x7f"
                                                        "a\xa0")),
              QByteArray("\x7f"
                         "a\xa0"));
    EXPECT_TRUE(ByteText::isBlank(QByteArrayView(" \x01\r\n")));
    EXPECT_FALSE(ByteText::isBlank(indented));
}

TEST(ByteText, SplitLinesAtCrLfAndCrLfPairs)
{
    using Lines = QList<QByteArray>;
    EXPECT_EQ(ByteText::splitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(ByteText::splitLines("a\n\rb\r\n"), (Lines{"a", "", "b"})); // LF CR is two breaks
    // Empty input has no lines, while a single break ends one empty line.
    EXPECT_EQ(ByteText::splitLines(""), Lines{});
    EXPECT_EQ(ByteText::splitLines("\r\n"), Lines{""});
    // By default the text ends at the NUL, so "c" and "d" are lost; KeepAsByte reads on through
    // it.
    const QByteArray withNul("a\r\nb\0c\r\nd", 9);
    EXPECT_EQ(ByteText::splitLines(withNul), (Lines{"a", "b"}));
    EXPECT_EQ(ByteText::splitLines(withNul, ByteText::NulHandling::KeepAsByte),
              (Lines{"a", QByteArray("b\0c", 3), "d"}));
    // Every line gets a break, the last included, so splitting the result gives the same list
    // back.
    EXPECT_EQ(ByteText::joinCrLf({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(ByteText::joinCrLf({}), QByteArray());
}
