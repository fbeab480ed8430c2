// Saves and loads of the settings document from several threads at once while
// the audio thread processes, as a host does when it autosaves beside a
// project load. Built with ThreadSanitizer in CI (label tsan).

#include "shell/MainAudioProcessor.h"
#include "shell/SettingsReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Attributes = std::map<std::string, std::string>;

// Replaces the processor's timestamp, host path and user name sources with constants, so anything
// a save takes from them is the same in every save and saved documents can be compared whole.
void useFixedSources (juce::AudioProcessorBrantix& p)
{
    p.settingsSources.utcTimestamp = [] { return juce::String ("2024-02-29T13:05:09Z"); };
    p.settingsSources.hostExecutablePath = [] { return juce::String ("/usr/bin/host"); };
    p.settingsSources.userName = [] { return juce::String ("user"); };
}

// Copies the block's bytes into a vector; an empty block gives an empty vector.
std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// A saved document: the parameter attributes (in host order) and the rest.
struct Saved
{
    std::vector<std::pair<std::string, std::string>> parameters;
    Attributes others;
};

// Reads a saved document and returns nothing when it cannot be read, its element is not named
// "settings", or it has fewer attributes than there are parameters. The first numParameters
// attributes are taken as the parameters in host order. The rest go into a map, so their order
// does not matter while parameter order does.
std::optional<Saved> split (const std::vector<uint8_t>& data, size_t numParameters)
{
    const auto element = brantix::settings::readSettingsEnvelope (data.data(), (int) data.size());
    if (! element.has_value() || element->name != "settings" || element->attributes.size() < numParameters)
        return {};
    Saved saved;
    saved.parameters.assign (element->attributes.begin(), element->attributes.begin() + (long) numParameters);
    // std::map::insert keeps the first of two attributes with the same name.
    saved.others.insert (element->attributes.begin() + (long) numParameters, element->attributes.end());
    return saved;
}

TEST (SettingsStress, SavesAndLoadsFromSeveralThreadsWhileAudioRuns)
{
    constexpr int numDocuments = 4;
    MainAudioProcessor p;
    useFixedSources (p);
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    const auto numParameters = (size_t) p.getParameters().size();

    // Documents that differ in every parameter and in their carried attributes.
    std::vector<std::vector<uint8_t>> documents;
    std::vector<Saved> expected;
    // Each document comes from its own processor. A hand-made document with a marker and 40
    // attributes is loaded first, so those attributes are carried into the save. The parameters
    // are set after the load, so they override whatever it set.
    for (int d = 0; d < numDocuments; ++d)
    {
        MainAudioProcessor source;
        useFixedSources (source);
        source.setRateAndBufferSizeDetails (48000.0, 256);
        std::string text = "<settings marker=\"" + std::to_string (d) + "\"";
        for (int k = 0; k < 40; ++k)
            text += " doc" + std::to_string (d) + "_" + std::to_string (k) + "=\"" + std::to_string (k * d) + "\"";
        text += "/>";
        juce::MemoryBlock block;
        const auto xml = juce::parseXML (text);
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        source.setStateInformation (block.getData(), (int) block.getSize());
        int i = 0;
        for (auto* parameter : source.getParameters())
            parameter->setValue ((float) ((d * 37 + i++ * 11) % 97) / 96.0f);
        source.getStateInformation (block);
        documents.push_back (bytesOf (block));
        // Dereferences without a check, so this relies on every freshly saved document splitting.
        expected.push_back (*split (documents.back(), numParameters));
    }

    std::atomic<bool> done { false };
    std::atomic<int> incomplete { 0 }, mixed { 0 }, blocks { 0 };

    // Refills the buffer before each block because processBlock works in place. It loops until
    // every host thread has finished. For example, i = 1 and ch = 0 give 7/13 − 0.5 ≈ 0.038.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! done.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, (float) ((i * 7 + ch) % 13) / 13.0f - 0.5f);
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // Each round loads one document and saves right away while the other threads load others. The
    // save may therefore hold any document, but only one whole. Thread t starts at document t, so
    // at k = 0 the three threads load documents 0, 1 and 2.
    auto host = [&] (int first) {
        for (int k = 0; k < 300; ++k)
        {
            const auto& document = documents[(size_t) ((first + k) % numDocuments)];
            p.setStateInformation (document.data(), (int) document.size());

            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto saved = split (bytesOf (block), numParameters);
            if (! saved.has_value())
            {
                ++incomplete;
                continue;
            }
            // Exactly one of the documents: its values and its attributes.
            bool matched = false;
            for (const auto& candidate : expected)
                matched = matched || (saved->parameters == candidate.parameters && saved->others == candidate.others);
            if (! matched)
                ++mixed;
        }
    };

    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t)
        hosts.emplace_back (host, t);
    for (auto& t : hosts)
        t.join();
    // Set only after every host has joined, so the audio thread runs through all of the saves.
    done = true;
    audio.join();

    EXPECT_EQ (incomplete.load(), 0);
    EXPECT_EQ (mixed.load(), 0) << "a save held parts of two documents";
    EXPECT_GT (blocks.load(), 0);
}

} // namespace
