/*
 * Stands in for a real speech engine and makes no sound. The setters keep the last value given,
 * while speak, pause, resume and stop add their names to one list, so a test can check their
 * order. speak does not emit finished; the test does that through finishUtterance.
 */
#pragma once

#include "speech/SpeechEngine.h"

#include <QStringList>

// A speech engine that speaks nothing: it records what it was asked, and an utterance finishes
// when the test says so.
class FakeSpeechEngine final : public SpeechEngine
{
    Q_OBJECT
public:
    using SpeechEngine::SpeechEngine;

    QString unavailableReason() const override
    {
        return reason;
    }
    QList<SpeechVoice> voices() const override
    {
        return {{QStringLiteral("cmn"), QStringLiteral("Chinese (Mandarin)")},
                {QStringLiteral("en"), QStringLiteral("English")}};
    }
    bool setVoice(const QString &id) override
    {
        // Any id is accepted, even one that voices() does not list.
        voice = id;
        return true;
    }
    void setRate(int wordsPerMinute) override
    {
        rate = wordsPerMinute;
    }
    void setPitch(int value) override
    {
        pitch = value;
    }
    void setVolume(int value) override
    {
        volume = value;
    }
    void speak(const QString &text) override
    {
        spoken.append(text);
        calls.append(QStringLiteral("speak"));
    }
    void pause() override
    {
        calls.append(QStringLiteral("pause"));
    }
    void resume() override
    {
        calls.append(QStringLiteral("resume"));
    }
    void stop() override
    {
        calls.append(QStringLiteral("stop"));
    }
    // The utterance under way is over.
    void finishUtterance()
    {
        // Emitted even when nothing was spoken, and not entered in calls.
        emit finished();
    }

    // Set by the test before the code under test asks for it.
    QString reason;
    QStringList spoken;
    QStringList calls;
    QString voice;
    int rate = 0;
    int pitch = 0;
    int volume = 0;
};
