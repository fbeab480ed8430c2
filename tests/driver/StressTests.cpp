// The module processing on one thread while others do what hosts do from
// their own threads: automate parameters, save and load the settings, and
// read parameter texts. Built with ThreadSanitizer in CI, where any data race
// between those threads fails the run.

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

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

} // namespace
