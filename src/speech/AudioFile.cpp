/*
 * Encodes mono 16-bit samples into a sound file held in memory, then writes the result to disk in
 * one step. write() picks the format from the name and passes libsndfile five callbacks that treat
 * a MemoryFile as a seekable file. The disk is touched only after encoding has succeeded, so a
 * failed encoding leaves an existing file alone.
 */
#include "speech/AudioFile.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <sndfile.h>

namespace {

// The file libsndfile writes, held in memory: it seeks back to fill in the header.
struct MemoryFile
{
    QByteArray bytes;
    sf_count_t pos = 0;
};

sf_count_t memoryLength(void *user)
{
    return static_cast<MemoryFile *>(user)->bytes.size();
}

sf_count_t memorySeek(sf_count_t offset, int whence, void *user)
{
    auto *f = static_cast<MemoryFile *>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->bytes.size();
    // A target before the start becomes 0. One past the end is kept, and the next write grows the
    // buffer to reach it.
    f->pos = std::max<sf_count_t>(0, base + offset);
    return f->pos;
}

sf_count_t memoryRead(void *ptr, sf_count_t count, void *user)
{
    auto *f = static_cast<MemoryFile *>(user);
    const sf_count_t n = std::clamp<sf_count_t>(f->bytes.size() - f->pos, 0, count);
    std::memcpy(ptr, f->bytes.constData() + f->pos, size_t(n));
    f->pos += n;
    return n;
}

sf_count_t memoryWrite(const void *ptr, sf_count_t count, void *user)
{
    auto *f = static_cast<MemoryFile *>(user);
    // Only the part past the end grows the buffer: with 44 bytes and pos 40, writing 8 gives 48,
    // while rewriting a header at 0 keeps the length.
    if (f->pos + count > f->bytes.size())
        f->bytes.resize(qsizetype(f->pos + count));
    std::memcpy(f->bytes.data() + f->pos, ptr, size_t(count));
    f->pos += count;
    return count;
}

sf_count_t memoryTell(void *user)
{
    return static_cast<MemoryFile *>(user)->pos;
}

bool isOgg(const QString &path)
{
    return path.endsWith(QLatin1StringView(".ogg"), Qt::CaseInsensitive);
}

} // namespace

namespace AudioFile {

bool knownFormat(const QString &path)
{
    return isOgg(path) || path.endsWith(QLatin1StringView(".wav"), Qt::CaseInsensitive);
}

bool write(const QString &path, const QByteArray &samples, int sampleRate, QString *error)
{
    if (!knownFormat(path)) {
        if (error)
            *error = QStringLiteral("unknown sound format (.wav or .ogg)");
        return false;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = isOgg(path) ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    // The library keeps a pointer to this object, so it must stay in place until sf_close().
    MemoryFile file;
    SNDFILE *sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) {
        if (error)
            *error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    // In blocks: the Vorbis encoder does not take a whole chapter in one call.
    constexpr sf_count_t kBlock = 4096;
    // With one channel a frame is one sample of two bytes; an odd last byte is dropped.
    const auto frames = sf_count_t(samples.size() / qsizetype(sizeof(short)));
    const auto *data = reinterpret_cast<const short *>(samples.constData());
    bool written = true;
    // 10000 frames go out as 4096, 4096 and 1808. A short count stops the loop.
    for (sf_count_t done = 0; written && done < frames; done += kBlock) {
        const sf_count_t n = std::min(kBlock, frames - done);
        written = sf_writef_short(sf, data + done, n) == n;
    }
    // Fetched before closing, because the handle is invalid afterwards.
    const QString reason = written ? QString() : QString::fromUtf8(sf_strerror(sf));
    // Closing writes what the encoder still holds and completes the header, so file.bytes is whole
    // only from here on.
    sf_close(sf);
    if (!written) {
        if (error)
            *error = reason;
        return false;
    }
    return AtomicFile::write(path, file.bytes, error);
}

} // namespace AudioFile
