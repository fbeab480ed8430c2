// The module processing on one thread while others do what hosts do from
// their own threads: automate parameters, save and load the settings, and
// read parameter texts. Built with ThreadSanitizer in CI, where any data race
// between those threads fails the run.

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace module_test;

TEST (Stress, ProcessingWhileOtherThreadsAutomateSaveAndLoad)
{
    auto plugin = loadModule (48000.0, 256);
    const Indexes at (*plugin);
    const int numParams = plugin->numParams();

    // A known state to load over and over, and to check at the end.
    plugin->setParameter (at.hpMode, choice (4));
    plugin->setParameter (at.hpReso, 0.8f);
    plugin->setParameter (at.lpFreq, 0.6f);
    const auto known = plugin->chunk (false);
    plugin->setChunk (known, false);
    std::vector<float> knownValues;
    for (int i = 0; i < numParams; ++i)
        knownValues.push_back (plugin->parameter (i));

    std::atomic<bool> done { false };
    std::atomic<long> badFrames { 0 }, automations { 0 }, stateRoundTrips { 0 };

    std::thread audio ([&] {
        const auto in = noise (256, 1);
        Stereo out { std::vector<float> (256), std::vector<float> (256) };
        for (int block = 0; block < 2000; ++block)
        {
            processBlock (*plugin, in, out, 0, 256);
            for (size_t i = 0; i < 256; ++i)
                if (! std::isfinite (out.left[i]) || ! std::isfinite (out.right[i]))
                    ++badFrames;
        }
        done = true;
    });

    // Two automation threads: random parameters, random values, and now
    // and then the cutoffs and slopes and the filter type in particular.
    auto automate = [&] (unsigned seed) {
        std::mt19937 generator (seed);
        std::uniform_int_distribution<int> index (0, numParams - 1);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        const int engine[] { at.hpFreq, at.lpFreq, at.hpReso, at.lpReso, at.hpMode, at.lpMode, at.filtMode };
        while (! done)
        {
            const int i = generator() % 2 == 0 ? engine[generator() % 7] : index (generator);
            plugin->setParameter (i, value (generator));
            plugin->parameter (i);
            ++automations;
        }
    };
    std::thread automation1 (automate, 2u), automation2 (automate, 3u);

    // The host's own thread: saves, loads and shows texts.
    std::thread state ([&] {
        int i = 0;
        while (! done)
        {
            const auto saved = plugin->chunk (false);
            plugin->setChunk (stateRoundTrips % 2 == 0 ? known : saved, false);
            plugin->parameterDisplay (i++ % numParams);
            ++stateRoundTrips;
        }
    });

    audio.join();
    automation1.join();
    automation2.join();
    state.join();

    EXPECT_EQ (badFrames.load(), 0);
    EXPECT_GT (automations.load(), 0);
    EXPECT_GT (stateRoundTrips.load(), 0);

    // Quiet again: the known state loads exactly and processes cleanly.
    plugin->setChunk (known, false);
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (plugin->parameter (i), knownValues[(size_t) i]) << "parameter " << i;
    const auto out = process (*plugin, noise (4800, 4), 256);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << "frame " << i;
}

// A saved document's attributes without the time of the save, which differs
// from one save to the next; nothing if it is not a complete document.
std::optional<std::map<std::string, std::string>> comparable (const std::vector<uint8_t>& chunk)
{
    const auto xml = bzf::host::xmlFromChunk (chunk);
    const auto attributes = xml ? bzf::host::rootAttributes (*xml) : std::nullopt;
    if (! attributes || xml->find ("<settings ") == std::string::npos || xml->substr (xml->size() - 2) != "/>")
        return std::nullopt;
    std::map<std::string, std::string> result (attributes->begin(), attributes->end());
    result.erase ("date_modified");
    return result;
}

std::vector<uint8_t> envelope (const std::string& text)
{
    std::vector<uint8_t> data { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        data.push_back ((uint8_t) (text.size() >> (8 * i)));
    data.insert (data.end(), text.begin(), text.end());
    data.push_back (0);
    return data;
}

// The module's own save with attributes added before the end of the element.
std::vector<uint8_t> withAttributes (const std::vector<uint8_t>& chunk, const std::string& attributes)
{
    auto xml = *bzf::host::xmlFromChunk (chunk);
    xml.insert (xml.rfind ("/>"), attributes);
    return envelope (xml);
}

// Renders blocks on its own thread until stopped; counts the blocks that
// finished while `busy` was set.
struct AudioThread
{
    explicit AudioThread (Plugin& p) : plugin (p), thread ([this] { run(); }) {}
    ~AudioThread() { stop(); }

    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        const auto in = noise (256, 5);
        Stereo out { std::vector<float> (256), std::vector<float> (256) };
        while (! done)
        {
            const bool wasBusy = busy;
            processBlock (plugin, in, out, 0, 256);
            for (size_t i = 0; i < 256; ++i)
                if (! std::isfinite (out.left[i]) || ! std::isfinite (out.right[i]))
                    ++badFrames;
            ++blocks;
            if (wasBusy && busy)
                ++blocksWhileBusy;
        }
    }

    Plugin& plugin;
    std::atomic<bool> done { false }, busy { false };
    std::atomic<long> blocks { 0 }, blocksWhileBusy { 0 }, badFrames { 0 };
    std::thread thread;
};

// Loads from several host threads at once, saves in between, audio all along:
// every save is a whole document, and exactly one of those loaded.
TEST (Stress, SeveralThreadsSaveAndLoadDifferentDocuments)
{
    auto plugin = loadModule (48000.0, 256);
    const int numParams = plugin->numParams();

    std::vector<std::vector<uint8_t>> documents;
    std::vector<std::map<std::string, std::string>> expected;
    for (int d = 0; d < 4; ++d)
    {
        for (int i = 0; i < numParams; ++i)
            plugin->setParameter (i, (float) ((d * 37 + i * 11) % 97) / 96.0f);
        std::string extra = " marker=\"" + std::to_string (d) + "\"";
        for (int k = 0; k < 40; ++k)
            extra += " doc" + std::to_string (d) + "_" + std::to_string (k) + "=\"" + std::to_string (k * d) + "\"";
        plugin->setChunk (withAttributes (plugin->chunk (false), extra), false);
        documents.push_back (plugin->chunk (false));
        expected.push_back (comparable (documents.back()).value());
    }

    AudioThread audio (*plugin);
    std::atomic<long> loads { 0 }, saves { 0 }, incomplete { 0 }, mixed { 0 };

    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t)
        hosts.emplace_back ([&, t] {
            for (int k = 0; k < 150; ++k, ++loads)
                plugin->setChunk (documents[(size_t) ((t + k) % 4)], false);
        });
    for (int t = 0; t < 2; ++t)
        hosts.emplace_back ([&, t] {
            for (int k = 0; k < 150; ++k, ++saves)
            {
                const auto saved = comparable (plugin->chunk (t % 2 == 1));
                if (! saved)
                    ++incomplete;
                else if (std::find (expected.begin(), expected.end(), *saved) == expected.end())
                    ++mixed;
            }
        });
    for (auto& h : hosts)
        h.join();
    audio.stop();

    EXPECT_EQ (loads.load(), 450);
    EXPECT_EQ (saves.load(), 300);
    EXPECT_EQ (incomplete.load(), 0);
    EXPECT_EQ (mixed.load(), 0) << "a save held parts of two documents";
    EXPECT_EQ (audio.badFrames.load(), 0);
    EXPECT_GT (audio.blocks.load(), 0);
}

std::vector<uint8_t> randomBytes (size_t size, uint64_t seed)
{
    std::vector<uint8_t> data (size);
    uint64_t words[512];
    for (size_t i = 0; i < size; i += sizeof (words))
    {
        for (auto& word : words)
        {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            word = seed;
        }
        std::memcpy (data.data() + i, words, std::min (sizeof (words), size - i));
    }
    return data;
}

// What a host may hand back after a crash, a full disk or a bad project file.
// Each changes nothing and returns promptly while the audio keeps running.
TEST (Stress, StateBlobsOfAnySizeChangeNothing)
{
    constexpr size_t large = 100u << 20;
    auto plugin = loadModule (48000.0, 256);
    const Indexes at (*plugin);
    plugin->setParameter (at.lpFreq, 0.7f);
    plugin->setChunk (withAttributes (plugin->chunk (false), " keep=\"1\""), false);
    const auto saved = plugin->chunk (false);
    const auto before = comparable (saved).value();

    // Made one at a time, so that only one of them is held.
    const std::pair<const char*, std::function<std::vector<uint8_t>()>> blobs[] {
        { "0 bytes", [] { return std::vector<uint8_t>(); } },
        { "1 byte", [&] { return std::vector<uint8_t> (saved.begin(), saved.begin() + 1); } },
        { "8 bytes", [&] { return std::vector<uint8_t> (saved.begin(), saved.begin() + 8); } },
        { "100 MB of zeros", [] { return std::vector<uint8_t> (large, 0); } },
        { "100 MB of random bytes", [] { return randomBytes (large, 7); } },
        { "100 MB: a value that never closes", [] {
             std::string unclosed = "<settings lp_freq=\"";
             unclosed.resize (large, '9');
             return envelope (unclosed);
         } },
    };

    AudioThread audio (*plugin);
    for (const auto& [what, make] : blobs)
    {
        auto data = make();
        const auto size = (VstIntPtr) data.size();
        if (data.empty())
            data.push_back (0);

        // The plug-in's own time: straight to the effect, without the host's copy.
        audio.busy = true;
        const auto start = std::chrono::steady_clock::now();
        plugin->dispatch (effSetChunk, 0, size, data.data());
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        audio.busy = false;

        EXPECT_EQ (comparable (plugin->chunk (false)), before) << what;
        // Far above what it takes even under the sanitizers: a hang, not a timing.
        EXPECT_LT (seconds, 5.0) << what;
    }
    audio.stop();

    EXPECT_EQ (plugin->parameter (at.lpFreq), 0.7f);
    EXPECT_GT (audio.blocksWhileBusy.load(), 0) << "the audio went on during the loads";
    EXPECT_EQ (audio.badFrames.load(), 0);
}

} // namespace
