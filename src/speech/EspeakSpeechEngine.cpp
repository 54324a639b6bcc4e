/*
 * Speaks one text at a time: speak() hands a copy of the synthesiser to a worker thread, whose
 * samples come back to play() on the engine's own thread and go through a memory buffer into the
 * audio sink. m_generation ties samples to the request they were made for, since stop() and
 * speak() raise it while synthesis may still run. m_playing separates the sink's own state changes
 * from those the engine causes.
 */
#include "speech/EspeakSpeechEngine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>

EspeakSpeechEngine::EspeakSpeechEngine(QObject *parent)
    : SpeechEngine(parent), m_thread(new QThread(this)), m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("SpeechSynthesis"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

EspeakSpeechEngine::~EspeakSpeechEngine()
{
    ++m_generation;
    m_thread->quit();
    // A synthesis under way uses this object, so its thread must have ended before the members go.
    m_thread->wait();
    if (m_sink)
        m_sink->stop();
}

QString EspeakSpeechEngine::unavailableReason() const
{
    const QString reason = m_synth.unavailableReason();
    if (!reason.isEmpty())
        return reason;
    if (QMediaDevices::defaultAudioOutput().isNull())
        return QStringLiteral("没有音频输出设备");
    return QString();
}

QList<SpeechVoice> EspeakSpeechEngine::voices() const
{
    return m_synth.voices();
}

bool EspeakSpeechEngine::setVoice(const QString &id)
{
    return m_synth.setVoice(id);
}

void EspeakSpeechEngine::setRate(int wordsPerMinute)
{
    m_synth.setRate(wordsPerMinute);
}

void EspeakSpeechEngine::setPitch(int pitch)
{
    m_synth.setPitch(pitch);
}

void EspeakSpeechEngine::setVolume(int volume)
{
    m_synth.setVolume(volume);
}

void EspeakSpeechEngine::speak(const QString &text)
{
    stop();
    const int generation = m_generation;
    // The worker gets its own copy, so a setter called meanwhile changes the next utterance and
    // not this one.
    const EspeakSynth synth = m_synth;
    // Synthesis takes a tenth of a second or more a sentence: never on the window's thread.
    QMetaObject::invokeMethod(m_worker, [this, synth, text, generation] {
        const QByteArray samples = synth.synthesize(text);
        QMetaObject::invokeMethod(
            this, [this, samples, generation] { play(samples, generation); }, Qt::QueuedConnection);
    });
}

void EspeakSpeechEngine::play(const QByteArray &samples, int generation)
{
    if (generation != m_generation)
        return;
    if (samples.isEmpty()) {
        emit failed(QStringLiteral("语音合成失败"));
        return;
    }
    if (!m_sink) {
        QAudioFormat format;
        format.setSampleRate(m_synth.sampleRate());
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
        connect(m_sink, &QAudioSink::stateChanged, this, &EspeakSpeechEngine::sinkStateChanged);
    }
    // QBuffer ignores setData() while it is open, so it is closed first; opening it again starts
    // at byte 0.
    m_buffer.close();
    m_buffer.setData(samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_playing = true;
    m_sink->start(&m_buffer);
    // A pause asked for during synthesis found nothing playing and left only the flag, which takes
    // effect here.
    if (m_paused)
        m_sink->suspend();
}

void EspeakSpeechEngine::sinkStateChanged()
{
    // The buffer played to its end: the utterance is over.
    // The buffer was handed over to its end: the stop plays out what the sound server still holds.
    if (m_playing && m_sink->state() == QAudio::IdleState) {
        // Cleared before stop(), whose own state change then falls through both branches.
        m_playing = false;
        m_sink->stop();
        emit finished();
    } else if (m_playing && m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        m_playing = false;
        emit failed(QStringLiteral("无法播放声音"));
    }
}

void EspeakSpeechEngine::pause()
{
    m_paused = true;
    if (m_sink && m_playing)
        m_sink->suspend();
}

void EspeakSpeechEngine::resume()
{
    m_paused = false;
    if (m_sink && m_playing)
        m_sink->resume();
}

void EspeakSpeechEngine::stop()
{
    ++m_generation;
    m_paused = false;
    // Cleared before the sink stops, so sinkStateChanged() reports neither an end nor a failure.
    m_playing = false;
    if (m_sink)
        m_sink->stop();
}
