#pragma once

#include <functional>

class QObject;
class SpeechEngine;

// The engine the window reads aloud with: espeak-ng played through Qt Multimedia, or what a test
// puts in its place.
namespace SpeechEngines {

// A new engine, a child of parent.
SpeechEngine *create(QObject *parent);
// Test seam: the engines create() makes from now on; empty for the real one.
void setFactory(std::function<SpeechEngine *(QObject *parent)> factory);

} // namespace SpeechEngines
