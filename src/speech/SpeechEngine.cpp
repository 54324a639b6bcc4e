/*
 * Gives the engine interface's virtual destructor its out-of-line definition.
 */
#include "speech/SpeechEngine.h"

SpeechEngine::~SpeechEngine() = default;
