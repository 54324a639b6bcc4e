/*
 * Makes the speech engine through a replaceable factory, kept in a function-local static, and
 * falls back to the espeak-ng engine while that factory is empty.
 */
#include "speech/SpeechEngines.h"

#include "speech/EspeakSpeechEngine.h"

namespace {
std::function<SpeechEngine *(QObject *)> &factory()
{
    static std::function<SpeechEngine *(QObject *)> f;
    return f;
}
} // namespace

namespace SpeechEngines {

SpeechEngine *create(QObject *parent)
{
    return factory() ? factory()(parent) : new EspeakSpeechEngine(parent);
}

void setFactory(std::function<SpeechEngine *(QObject *parent)> f)
{
    factory() = std::move(f);
}

} // namespace SpeechEngines
