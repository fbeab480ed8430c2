/*
 * Lists, loads and saves presets: the factory ones first, then the user's .bzf files from one
 * folder in natural name order. A user file loads only if it is small and its settings envelope
 * yields at least one parameter value. Saving checks the name, refuses any factory name and writes
 * through a temporary file.
 */
#include "shell/PresetLibrary.h"

#include "shell/SettingsDocument.h"
#include "shell/SettingsReader.h"

#include <algorithm>
#include <cmath>

namespace brantix
{

namespace
{
constexpr const char* presetExtension = ".bzf";
}

PresetLibrary::PresetLibrary (juce::File userFolder) : folder (std::move (userFolder)) {}

juce::File PresetLibrary::defaultUserFolder()
{
#if JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The XDG rules ignore a relative path.
    const auto base = juce::File::isAbsolutePath (xdg)
                          ? juce::File (xdg)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
#endif
    return base.getChildFile ("Brantix").getChildFile ("Zephrin Filter").getChildFile ("Presets");
}

std::vector<PresetEntry> PresetLibrary::list() const
{
    std::vector<PresetEntry> entries;
    // Factory entries carry no file; stateOf finds them again by display name.
    for (const auto& preset : factoryPresets())
        entries.push_back ({ preset.name, true, {} });

    std::vector<PresetEntry> user;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        user.push_back ({ file.getFileNameWithoutExtension(), false, file });
    std::sort (user.begin(), user.end(), [] (const auto& a, const auto& b) {
        // Natural order, so "Pad 2" comes before "Pad 10".
        return a.name.compareNatural (b.name) < 0;
    });
    entries.insert (entries.end(), user.begin(), user.end());
    return entries;
}

std::optional<juce::MemoryBlock> PresetLibrary::stateOf (const PresetEntry& entry) const
{
    if (entry.factory)
    {
        for (const auto& preset : factoryPresets())
            if (preset.name == entry.name)
                return preset.state;
        return std::nullopt;
    }
    // 1 << 20 bytes is one MiB. A file that parses to no parameter values is refused as well.
    juce::MemoryBlock state;
    // A settings document is small; anything large is not one.
    if (entry.file.getSize() > (1 << 20) || ! entry.file.loadFileAsData (state) || parameterValuesOf (state).empty())
        return std::nullopt;
    return state;
}

bool PresetLibrary::isUsableName (const juce::String& name)
{
    // Rejects surrounding whitespace, empty names, names made only of dots such as "..", names the
    // legal-file-name pass would change, and any path separator.
    return name.trim() == name && name.isNotEmpty() && ! name.containsOnly (".")
           && juce::File::createLegalFileName (name) == name && ! name.containsAnyOf ("/\\");
}

bool PresetLibrary::saveUser (const juce::String& name, const juce::MemoryBlock& state) const
{
    // Creates the folder on the first save; if that fails, the save fails.
    if (! isUsableName (name) || ! folder.createDirectory().wasOk())
        return false;
    // A factory preset keeps its name: the list must say which is which.
    for (const auto& preset : factoryPresets())
        if (preset.name == name)
            return false;
    const auto file = folder.getChildFile (name + presetExtension);
    // Written beside and moved over, so a failed write leaves the old file.
    juce::TemporaryFile temporary (file);
    return temporary.getFile().replaceWithData (state.getData(), state.getSize()) && temporary.overwriteTargetFileWithTemporary();
}

std::map<std::string, float> parameterValuesOf (const juce::MemoryBlock& state)
{
    std::map<std::string, float> values;
    const auto element = settings::readSettingsEnvelope (state.getData(), (int) state.getSize());
    // Only a root element named "settings" counts. Anything else gives an empty map, which stateOf
    // treats as not a preset.
    if (! element.has_value() || element->name != "settings")
        return values;
    for (const auto& [name, text] : element->attributes)
    {
        const auto value = settings::readNumber (juce::String::fromUTF8 (text.c_str()));
        // Empty or non-finite values are skipped. The rest are clamped into 0..1, so a value of
        // 1.4 is stored as 1.0.
        if (std::isfinite (value) && ! text.empty())
            values[name] = (float) std::clamp (value, 0.0, 1.0);
    }
    return values;
}

} // namespace brantix
