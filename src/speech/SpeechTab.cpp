/*
 * Builds a form of speech settings and carries values between its fields and an Options. The
 * constructor fills the sleep list, but the voices come only with fill, so fill has to run before
 * apply. Each combo box entry holds the stored value as its item data, by which fill selects and
 * which apply reads back; captions are for display only.
 */
#include "speech/SpeechTab.h"

#include "settings/Options.h"
#include "speech/SpeechReader.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

QSpinBox *numberField(QWidget *parent, const char *name, int low, int high)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    return spin;
}

} // namespace

SpeechTab::SpeechTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSpeech"));
    auto *form = new QFormLayout(this);
    m_voice = new QComboBox(this);
    m_voice->setObjectName(QStringLiteral("SpeechVoice"));
    m_rate = numberField(this, "SpeechRate", 80, 450);
    m_pitch = numberField(this, "SpeechPitch", 0, 100);
    m_volume = numberField(this, "SpeechVolume", 0, 100);
    m_sleep = new QComboBox(this);
    m_sleep->setObjectName(QStringLiteral("SleepTimer"));
    m_sleep->addItem(QStringLiteral("关闭"), SpeechReader::kSleepOff);
    for (const int minutes : {15, 30, 60, 90})
        m_sleep->addItem(QStringLiteral("%1 分钟").arg(minutes), minutes);
    m_sleep->addItem(QStringLiteral("本章结束时"), SpeechReader::kSleepEndOfChapter);
    form->addRow(QStringLiteral("语音"), m_voice);
    form->addRow(QStringLiteral("语速（字/分）"), m_rate);
    form->addRow(QStringLiteral("音调"), m_pitch);
    form->addRow(QStringLiteral("音量"), m_volume);
    form->addRow(QStringLiteral("定时停止"), m_sleep);
}

void SpeechTab::fill(const Options &o, const QList<SpeechVoice> &voices)
{
    m_voice->clear();
    for (const SpeechVoice &v : voices)
        m_voice->addItem(v.name + QStringLiteral(" (") + v.id + QStringLiteral(")"), v.id);
    // Without an entry for the kept id, nothing would be selected and apply would write an empty
    // voice.
    if (m_voice->findData(o.SpeechVoice) < 0)
        m_voice->addItem(o.SpeechVoice, o.SpeechVoice);
    m_voice->setCurrentIndex(m_voice->findData(o.SpeechVoice));
    m_rate->setValue(o.SpeechRate);
    m_pitch->setValue(o.SpeechPitch);
    m_volume->setValue(o.SpeechVolume);
    // A kept value the list lacks (a number of minutes of one's own) stays as it is.
    const int sleep = m_sleep->findData(o.SleepTimer);
    // A kept 45 gains the entry "45 分钟" after the fixed ones; this list is not cleared, so a later
    // fill finds it again.
    if (sleep < 0)
        m_sleep->addItem(QStringLiteral("%1 分钟").arg(o.SleepTimer), o.SleepTimer);
    m_sleep->setCurrentIndex(m_sleep->findData(o.SleepTimer));
}

void SpeechTab::apply(Options &o) const
{
    // Typed text not yet accepted becomes a number within the range here, before value() is read.
    m_rate->interpretText();
    m_pitch->interpretText();
    m_volume->interpretText();
    o.SpeechVoice = m_voice->currentData().toString();
    o.SpeechRate = m_rate->value();
    o.SpeechPitch = m_pitch->value();
    o.SpeechVolume = m_volume->value();
    o.SleepTimer = m_sleep->currentData().toInt();
}
