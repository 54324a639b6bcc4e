#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Byte-level rules for code page 936 text files: the line split and the blank test.
namespace ByteText {

// Removes bytes up to 32 (spaces and control characters) from both ends and nothing else,
// so that the ideographic-space indent of a novel's first line stays.
QByteArray trimControlBytes(QByteArrayView bytes);

// True when the text holds nothing but bytes up to 32.
bool isBlank(QByteArrayView bytes);

enum class NulHandling { EndsText, KeepAsByte };

// Splits at CR, LF or CR LF (one break). Text after the last break is the last line;
// a break at the very end adds no empty line; empty lines in between stay.
// Code page 936 trail bytes never take the values CR, LF or NUL, so splitting raw bytes is safe.
QList<QByteArray> splitLines(QByteArrayView bytes, NulHandling nul = NulHandling::EndsText);

// Every line followed by CR LF, the last one included.
QByteArray joinCrLf(const QList<QByteArray> &lines);

} // namespace ByteText
