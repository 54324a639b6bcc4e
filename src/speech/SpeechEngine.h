#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A voice an engine offers: the id kept in Options.ini and the name shown in the options.
struct SpeechVoice
{
    QString id;
    QString name;

    bool operator==(const SpeechVoice &other) const = default;
};

// What reads a sentence aloud. One utterance at a time: speak() replaces the one under way, and
// finished() follows each utterance that was spoken to its end (never one that was stopped).
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechEngine() override;

    // Why nothing can be spoken (no voice, no audio device); empty when the engine is ready.
    virtual QString unavailableReason() const = 0;
    virtual QList<SpeechVoice> voices() const = 0;
    // False, and the voice stays, when id names none of voices().
    virtual bool setVoice(const QString &id) = 0;
    // Words a minute (80..450), pitch and volume 0..100.
    virtual void setRate(int wordsPerMinute) = 0;
    virtual void setPitch(int pitch) = 0;
    virtual void setVolume(int volume) = 0;

    virtual void speak(const QString &text) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

signals:
    void finished();
    void failed(const QString &reason);
};
