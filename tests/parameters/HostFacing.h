#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The framework keeps the host-facing calls private in the float class; a host
// reaches them through the base class, and so do these tests.
namespace parameter_test
{
inline juce::AudioProcessorParameter& host (juce::AudioProcessorParameter& p) { return p; }
inline void setValue (juce::AudioProcessorParameter& p, float v) { p.setValue (v); }
} // namespace parameter_test
