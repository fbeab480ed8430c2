// Arbitrary bytes into the settings reader, then a save and a second read of
// what was saved; then the same bytes loaded while another thread saves, as a
// host autosaves beside a project load. Any broken promise aborts, so the
// fuzzer reports it.

#include "shell/MainAudioProcessor.h"
#include "shell/SettingsReader.h"
#include "tests/support/EngineProbe.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace
{

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The machine-dependent sources cost system calls on every save; fixed ones
// keep the fuzzer fast and its runs repeatable.
void useFixedSources (juce::AudioProcessorBrantix& p)
{
    p.settingsSources.utcTimestamp = [] { return juce::String ("2000-01-01T00:00:00Z"); };
    p.settingsSources.hostExecutablePath = [] { return juce::String ("/usr/bin/host"); };
    p.settingsSources.userName = [] { return juce::String ("user"); };
}

void requireUnitRange (juce::AudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        require (v >= 0.0f && v <= 1.0f, "a parameter outside 0..1 after a load");
    }
}

std::string textOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return std::string (static_cast<const char*> (saved.getData()), saved.getSize());
}

// Every save, whenever it happens, is a whole document that reads back.
void requireCompleteSave (juce::AudioProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto element = brantix::settings::readSettingsEnvelope (saved.getData(), (int) saved.getSize());
    require (element.has_value() && element->name == "settings", "a save that does not read back");
    require (element->attributes.size() >= (size_t) p.getParameters().size(), "a save without every parameter");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    MainAudioProcessor first;
    useFixedSources (first);
    using brantix::EngineProbe;
    EngineProbe::setRefreshState (EngineProbe::engine (first), false, 0);
    first.setStateInformation (data, (int) size);
    require (EngineProbe::refreshRequested (EngineProbe::engine (first)), "no refresh after a load");
    requireUnitRange (first);

    juce::MemoryBlock saved;
    first.getStateInformation (saved);
    const auto* bytes = static_cast<const uint8_t*> (saved.getData());
    require (saved.getSize() > 9, "saved document too short");
    require (std::memcmp (bytes, "VC2!", 4) == 0, "saved magic number");
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= (uint32_t) bytes[4 + i] << (8 * i);
    require (length == saved.getSize() - 9, "saved length field");
    require (bytes[saved.getSize() - 1] == 0, "saved terminator");
    requireCompleteSave (first);

    // What was saved reads back: the same values to four decimals, and every
    // kept attribute with its value.
    MainAudioProcessor second;
    useFixedSources (second);
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    requireUnitRange (second);

    const auto& a = first.getParameters();
    const auto& b = second.getParameters();
    // Four decimals keep a value within half a unit of the last decimal; the
    // stored floats add their own rounding (0.50005 is stored as 0.500050008
    // and saved as "0.5001", read back as 0.500100017).
    const float tolerance = 0.00005f + 2.0f * std::numeric_limits<float>::epsilon();
    for (int i = 0; i < a.size(); ++i)
        if (! (std::abs (a[i]->getValue() - b[i]->getValue()) <= tolerance))
        {
            std::fprintf (stderr, "parameter %d: %.9g then %.9g\n", i, (double) a[i]->getValue(), (double) b[i]->getValue());
            require (false, "a value lost in a save and load");
        }

    for (const auto& [key, value] : first.settingsAttributes)
    {
        if (value.isEmpty())
            continue;
        const auto found = second.settingsAttributes.find (key);
        require (found != second.settingsAttributes.end(), "a kept attribute lost in a save and load");
        require (found->second == value, "a kept attribute changed in a save and load");
    }

    // The same load while another thread saves: every save is whole, and the
    // load ends where the single-threaded one did.
    MainAudioProcessor shared;
    useFixedSources (shared);
    std::thread saver ([&shared] {
        for (int i = 0; i < 3; ++i)
            requireCompleteSave (shared);
    });
    shared.setStateInformation (data, (int) size);
    saver.join();
    require (textOf (shared) == textOf (first), "a load beside a save ended elsewhere");
    return 0;
}
