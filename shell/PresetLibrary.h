// The presets a user picks from the editor: the factory presets built into
// the module, then the user's own, saved as settings documents (".bzf") in a
// per-user folder: $XDG_DATA_HOME/Brantix/Zephrin Filter/Presets on Linux
// (~/.local/share when XDG_DATA_HOME is unset), the roaming application data
// folder's Brantix\Zephrin Filter\Presets on Windows.
#pragma once

#include "shell/FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brantix
{

struct PresetEntry
{
    juce::String name;
    bool factory = true;
    juce::File file; // user presets only
};

class PresetLibrary
{
public:
    explicit PresetLibrary (juce::File userFolder = defaultUserFolder());

    static juce::File defaultUserFolder();
    const juce::File& userFolder() const noexcept { return folder; }

    // The factory presets in their order, then the user's by name; read anew
    // from the folder at every call.
    std::vector<PresetEntry> list() const;

    // The saved state of a preset; nothing when a user file cannot be read.
    std::optional<juce::MemoryBlock> stateOf (const PresetEntry& entry) const;

    // Writes the state as the user preset `name`, replacing one of that name.
    // False for a name no file can carry, a factory preset's name, or when
    // the file cannot be written.
    bool saveUser (const juce::String& name, const juce::MemoryBlock& state) const;

    // A name a user preset file can have: no path separators or characters
    // that file systems refuse, not empty, not only dots.
    static bool isUsableName (const juce::String& name);

private:
    juce::File folder;
};

// The parameter values (by ID) a saved state holds; empty when it is no
// settings document.
std::map<std::string, float> parameterValuesOf (const juce::MemoryBlock& state);

} // namespace brantix
