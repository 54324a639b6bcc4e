#pragma once

#include "speech/EspeakSynth.h"
#include "speech/SpeechEngine.h"

#include <QBuffer>

class QAudioSink;
class QThread;

// The reader's voice: espeak-ng synthesises each sentence on a thread of its own, Qt Multimedia
// plays it on the desktop's audio output.
class EspeakSpeechEngine final : public SpeechEngine
{
    Q_OBJECT
public:
    explicit EspeakSpeechEngine(QObject *parent = nullptr);
    ~EspeakSpeechEngine() override;

    QString unavailableReason() const override;
    QList<SpeechVoice> voices() const override;
    bool setVoice(const QString &id) override;
    void setRate(int wordsPerMinute) override;
    void setPitch(int pitch) override;
    void setVolume(int volume) override;

    void speak(const QString &text) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    void play(const QByteArray &samples, int generation);
    void sinkStateChanged();

    EspeakSynth m_synth;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr; // lives on m_thread
    QAudioSink *m_sink = nullptr;
    QBuffer m_buffer;
    int m_generation = 0; // the utterance asked for last; older samples are dropped
    bool m_playing = false;
    bool m_paused = false;
};
