/*
 * Turns the preset files compiled into the binary into the factory list. Each entry gets a display
 * name from its file name, a key from the name without its extension, and a copy of the bytes as
 * its state. The list is built once, on the first call.
 */
#include "shell/FactoryPresets.h"

#include "FactoryPresetData.h"

#include <algorithm>

namespace brantix
{

juce::String presetNameFromFile (const juce::String& fileName)
{
    auto words = juce::StringArray::fromTokens (fileName.upToLastOccurrenceOf (".", false, false), "-", "");
    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1);
    return words.joinIntoString (" ");
}

const std::vector<Preset>& factoryPresets()
{
    static const std::vector<Preset> presets = [] {
        std::vector<Preset> list;
        for (int i = 0; i < FactoryPresetData::namedResourceListSize; ++i)
        {
            const juce::String file = FactoryPresetData::originalFilenames[i];
            int size = 0;
            const char* data = FactoryPresetData::getNamedResource (FactoryPresetData::namedResourceList[i], size);
            list.push_back ({ presetNameFromFile (file), file.upToLastOccurrenceOf (".", false, false),
                              juce::MemoryBlock (data, (size_t) size) });
        }
        std::sort (list.begin(), list.end(), [] (const Preset& a, const Preset& b) {
            // The key "init" wins over any other. Otherwise, and between two "init" keys, the
            // names decide.
            return (a.key == "init") != (b.key == "init") ? a.key == "init" : a.name < b.name;
        });
        return list;
    }();
    return presets;
}

} // namespace brantix
