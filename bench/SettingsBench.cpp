// Cost of loading and saving the settings document as its number of
// attributes grows: the 99 parameters plus carried attributes with names in no
// particular order, about 20 bytes each (50,000 attributes make about 1 MB).
// A host calls both on its message thread and autosaves, so neither may grow
// faster than the document.

#include "shell/MainAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> documentWith (int numAttributes)
{
    MainAudioProcessor source;
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
    text.resize (text.size() - 2); // reopen the element: drop "/>"

    // Shuffled names: neither appended in order nor all at the front.
    std::mt19937 generator (1);
    std::vector<int> order;
    for (int i = 0; i < numAttributes - (int) source.getParameters().size(); ++i)
        order.push_back (i);
    std::shuffle (order.begin(), order.end(), generator);
    char attribute[64];
    for (const int i : order)
    {
        std::snprintf (attribute, sizeof (attribute), " x%07d=\"0.%07u\"", i, (unsigned) generator() % 10000000u);
        text += attribute;
    }
    text += "/>";

    std::vector<uint8_t> data { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        data.push_back ((uint8_t) (text.size() >> (8 * i)));
    data.insert (data.end(), text.begin(), text.end());
    data.push_back (0);
    return data;
}

void loadDocument (benchmark::State& state)
{
    const auto data = documentWith ((int) state.range (0));
    MainAudioProcessor processor;
    for (auto _ : state)
        processor.setStateInformation (data.data(), (int) data.size());

    juce::MemoryBlock check;
    processor.getStateInformation (check);
    state.counters["document_bytes"] = (double) data.size();
    state.counters["saved_bytes"] = (double) check.getSize();
}

// Every save after such a load writes the carried attributes again.
void saveDocument (benchmark::State& state)
{
    const auto data = documentWith ((int) state.range (0));
    MainAudioProcessor processor;
    processor.setStateInformation (data.data(), (int) data.size());
    juce::MemoryBlock saved;
    for (auto _ : state)
        processor.getStateInformation (saved);
    state.counters["saved_bytes"] = (double) saved.getSize();
}

} // namespace

BENCHMARK (loadDocument)->Name ("settings_load")->Arg (20000)->Arg (50000)->Unit (benchmark::kMillisecond);
BENCHMARK (saveDocument)->Name ("settings_save")->Arg (20000)->Arg (50000)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
