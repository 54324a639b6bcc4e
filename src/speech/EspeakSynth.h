#pragma once

#include "speech/SpeechEngine.h"

#include <QByteArray>
#include <QList>
#include <QString>

// espeak-ng's voices synthesised into memory: 16-bit mono samples at sampleRate(), nothing
// played. espeak-ng keeps one state for the process, so every call goes through one lock and the
// voice and its settings are set again before each text (each synth may have its own).
class EspeakSynth final
{
public:
    static constexpr const char *kDefaultVoice = "cmn";

    EspeakSynth();

    // Why the synthesiser cannot speak (its data missing); empty when it can.
    QString unavailableReason() const;
    int sampleRate() const;
    // Every voice of espeak-ng's data, by language: the id is the language code ("cmn").
    QList<SpeechVoice> voices() const;
    bool hasVoice(const QString &id) const;

    // False for a voice that is not there.
    bool setVoice(const QString &id);
    QString voice() const
    {
        return m_voice;
    }
    void setRate(int wordsPerMinute);
    void setPitch(int pitch);
    void setVolume(int volume);

    // The samples of text (little-endian 16-bit, mono); empty when it cannot be synthesised.
    QByteArray synthesize(const QString &text) const;

private:
    QString m_voice = QString::fromLatin1(kDefaultVoice);
    int m_rate = 175;
    int m_pitch = 50;
    int m_volume = 100;
};
