#pragma once

#include <QByteArray>
#include <QString>

// Speech samples (16-bit mono) kept as a sound file: WAV or Ogg Vorbis by the name's extension,
// encoded in memory by libsndfile and written whole through a temporary file beside it.
namespace AudioFile {

// True for a name ending in .wav or .ogg (any letter case).
bool knownFormat(const QString &path);
// Encodes samples and writes them to path. False with the reason (the system's, for a file that
// cannot be written) in error.
bool write(const QString &path, const QByteArray &samples, int sampleRate, QString *error);

} // namespace AudioFile
