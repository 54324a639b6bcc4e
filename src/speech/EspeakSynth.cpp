/*
 * Turns text into samples through espeak-ng's process-wide C interface. One mutex guards the
 * library and g_samples, through which synthesize() tells the callback where to append.
 * startEspeak() must be called with that mutex held; a failed start shows as an empty voice list,
 * a rate of 0 or empty samples. The voice, rate, pitch and volume are plain members until
 * synthesize() passes them on.
 */
#include "speech/EspeakSynth.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <espeak-ng/speak_lib.h>

namespace {

QMutex &espeakLock()
{
    static QMutex lock;
    return lock;
}

// The samples of the synthesis under way (the callback has no context of its own).
QByteArray *g_samples = nullptr;

int collect(short *wav, int count, espeak_EVENT *)
{
    // wav is null when the library reports the end of the synthesis. 1000 samples append 2000
    // bytes.
    if (wav && count > 0 && g_samples)
        g_samples->append(reinterpret_cast<const char *>(wav), qsizetype(count) * qsizetype(sizeof(short)));
    return 0;
}

// Started once for the process, under the lock: the sample rate, or -1 when espeak-ng's data is missing.
int startEspeak()
{
    static const int rate = [] {
        // In this mode espeak_Synth() returns once all samples have gone to the callback; the last
        // flag keeps missing data from ending the process. A failure is kept too and not tried
        // again.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (r > 0)
            espeak_SetSynthCallback(collect);
        return r;
    }();
    return rate;
}

// The language code of a voice: its first language entry (a priority byte, then the name).
QString languageOf(const espeak_VOICE *v)
{
    return v->languages && v->languages[0] ? QString::fromUtf8(v->languages + 1) : QString();
}

} // namespace

EspeakSynth::EspeakSynth()
{
    QMutexLocker lock(&espeakLock());
    startEspeak();
}

QString EspeakSynth::unavailableReason() const
{
    QMutexLocker lock(&espeakLock());
    if (startEspeak() <= 0)
        return QStringLiteral("找不到 espeak-ng 的语音数据");
    // hasVoice() takes the same lock through voices(), and the mutex is not recursive: holding it
    // here would deadlock.
    lock.unlock();
    if (!hasVoice(m_voice))
        return QStringLiteral("没有语音 ") + m_voice;
    return QString();
}

int EspeakSynth::sampleRate() const
{
    QMutexLocker lock(&espeakLock());
    return std::max(0, startEspeak());
}

QList<SpeechVoice> EspeakSynth::voices() const
{
    QMutexLocker lock(&espeakLock());
    QList<SpeechVoice> out;
    if (startEspeak() <= 0)
        return out;
    for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v) {
        const QString id = languageOf(*v);
        // Several voices may share a language; the first one listed gives the name.
        const bool known = std::any_of(out.cbegin(), out.cend(), [&id](const SpeechVoice &s) { return s.id == id; });
        if (!id.isEmpty() && !known)
            out.append({id, QString::fromUtf8((*v)->name)});
    }
    return out;
}

bool EspeakSynth::hasVoice(const QString &id) const
{
    const QList<SpeechVoice> all = voices();
    return std::any_of(all.cbegin(), all.cend(), [&id](const SpeechVoice &v) { return v.id == id; });
}

bool EspeakSynth::setVoice(const QString &id)
{
    if (!hasVoice(id))
        return false;
    m_voice = id;
    return true;
}

void EspeakSynth::setRate(int wordsPerMinute)
{
    m_rate = std::clamp(wordsPerMinute, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM));
}

void EspeakSynth::setPitch(int pitch)
{
    m_pitch = std::clamp(pitch, 0, 100);
}

void EspeakSynth::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
}

QByteArray EspeakSynth::synthesize(const QString &text) const
{
    QMutexLocker lock(&espeakLock());
    QByteArray samples;
    if (startEspeak() <= 0)
        return samples;
    espeak_VOICE wanted{};
    const QByteArray language = m_voice.toUtf8();
    // Only the pointer is stored, so language must outlive the call below.
    wanted.languages = language.constData();
    if (espeak_SetVoiceByProperties(&wanted) != EE_OK)
        return samples;
    espeak_SetParameter(espeakRATE, m_rate, 0);
    espeak_SetParameter(espeakPITCH, m_pitch, 0);
    espeak_SetParameter(espeakVOLUME, m_volume, 0);
    const QByteArray utf8 = text.toUtf8();
    g_samples = &samples;
    // The size counts the closing zero byte: 朗读 is 6 bytes in UTF-8 and passes 7.
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    g_samples = nullptr;
    return samples;
}
