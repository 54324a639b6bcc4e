#pragma once

#include <QByteArray>
#include <QString>

// Simplified/Traditional Chinese conversion of code page 936 text over OpenCC's phrase
// dictionaries (tw2s.json, s2tw.json), so words convert as words: 头发 -> 頭髮, 皇后 stays 皇后.
// Byte string in, byte string out: CP936 -> UTF-8 -> OpenCC -> CP936, "?" for what the code page
// cannot hold. Everything runs on the user-interface thread.
namespace ScriptConverter {

enum class Target { Simplified, Traditional };

// The converted text; the text unchanged when the converter cannot be loaded or the conversion
// fails, so a failure never blanks a line. Empty in, empty out.
QByteArray toSimplified(const QByteArray &cp936);
QByteArray toTraditional(const QByteArray &cp936);
QByteArray convert(const QByteArray &cp936, Target target);

// Loads the converter for target when it is not loaded yet (once: a failed load is not retried
// until the data folder changes). Empty when it is ready, otherwise a message to show the user.
QString prepare(Target target);
// The message of the most recent failure (loading or converting), empty when there was none.
QString lastError();

// Folder of OpenCC's configuration and dictionary files, /usr/share/opencc by default.
// Changing it drops the loaded converters and clears lastError().
void setDataFolder(const QString &folder);
QString dataFolder();

} // namespace ScriptConverter
