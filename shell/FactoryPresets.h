// The presets built into the module: the settings documents in presets/,
// each named after its file ("ring-of-six.bzf" is "Ring Of Six").
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brantix
{

struct Preset
{
    juce::String name;
    // The file's name without its extension; stable, for identifiers.
    juce::String key;
    // A saved state, as setStateInformation takes it.
    juce::MemoryBlock state;
};

// "Init" first, then by name.
const std::vector<Preset>& factoryPresets();

// The name of the preset file `fileName` ("ring-of-six.bzf": "Ring Of Six").
juce::String presetNameFromFile (const juce::String& fileName);

} // namespace brantix
