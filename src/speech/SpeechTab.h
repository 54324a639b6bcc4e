#pragma once

#include "speech/SpeechEngine.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QSpinBox;
struct Options;

// The options dialog's page 朗读: the voice (the engine's list), rate, pitch, volume and the sleep
// timer (off, 15/30/60/90 minutes, the end of the chapter).
class SpeechTab final : public QWidget
{
    Q_OBJECT
public:
    explicit SpeechTab(QWidget *parent = nullptr);

    // Shows options among voices; a kept voice the engine lacks is listed by its id.
    void fill(const Options &options, const QList<SpeechVoice> &voices);
    // Puts the values shown into options.
    void apply(Options &options) const;

private:
    QComboBox *m_voice = nullptr;
    QSpinBox *m_rate = nullptr;
    QSpinBox *m_pitch = nullptr;
    QSpinBox *m_volume = nullptr;
    QComboBox *m_sleep = nullptr;
};
