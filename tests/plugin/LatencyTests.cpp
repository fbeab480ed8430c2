// The oversampling's latency as a VST2 host sees it: the initial delay after
// a settings document chooses a factor, the host told through
// audioMasterIOChanged, and the audio really delayed by that much.

#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

using bzf::host::Plugin;

constexpr int kBlock = 256;

// A settings document that sets both filters off and the factor (nothing
// else: the other settings stay as they are).
std::vector<std::uint8_t> document (const std::string& oversampling)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <settings hp_mode=\"0.0000\" lp_mode=\"0.0000\"";
    if (! oversampling.empty())
        text += " oversampling=\"" + oversampling + "\"";
    text += "/>";
    std::vector<std::uint8_t> chunk { 'V', 'C', '2', '!' };
    const auto length = (std::uint32_t) text.size();
    for (int i = 0; i < 4; ++i)
        chunk.push_back ((std::uint8_t) (length >> (8 * i)));
    chunk.insert (chunk.end(), text.begin(), text.end());
    chunk.push_back (0);
    return chunk;
}

// The framework tells the host from its message thread, a moment later.
bool waitForIoChanged (Plugin& plugin, int count)
{
    for (int i = 0; i < 200 && plugin.host().ioChangedCount() < count; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    return plugin.host().ioChangedCount() >= count;
}

// Where a click at frame 0 comes out, by the largest output sample.
int clickArrival (Plugin& plugin)
{
    std::vector<float> inL (kBlock), inR (kBlock), outL (kBlock), outR (kBlock);
    float* ins[] { inL.data(), inR.data() };
    float* outs[] { outL.data(), outR.data() };
    int arrival = -1;
    float largest = 0.0f;
    for (int block = 0; block < 4; ++block)
    {
        std::fill (inL.begin(), inL.end(), 0.0f);
        if (block == 0)
            inL[0] = 1.0f;
        inR = inL;
        plugin.processReplacing (ins, outs, kBlock);
        for (int i = 0; i < kBlock; ++i)
            if (std::abs (outL[(size_t) i]) > largest)
            {
                largest = std::abs (outL[(size_t) i]);
                arrival = block * kBlock + i;
            }
    }
    return arrival;
}

// Each factor in turn on one instance, as a user switches it in a session.
TEST (OversamplingLatency, TheInitialDelayFollowsTheFactorTheHostIsToldAndTheAudioAgrees)
{
    auto plugin = Plugin::load (BZF_MODULE_PATH, 48000.0, kBlock);
    plugin->open();
    plugin->setSampleRate (48000.0);
    plugin->setBlockSize (kBlock);
    EXPECT_EQ (plugin->effect()->initialDelay, 0);

    int told = 0;
    int previous = 0;
    for (const char* factor : { "2", "4", "8", "1", "3", "" })
    {
        SCOPED_TRACE (std::string ("oversampling=\"") + factor + "\"");
        const bool oversampled = std::strcmp (factor, "2") == 0 || std::strcmp (factor, "4") == 0
                              || std::strcmp (factor, "8") == 0;
        plugin->setChunk (document (factor), false);
        const int delay = plugin->effect()->initialDelay;
        if (oversampled)
            EXPECT_GT (delay, previous) << "each factor adds filters";
        else
            EXPECT_EQ (delay, 0) << "a document without a valid factor runs at the host rate";
        if (delay != previous)
            EXPECT_TRUE (waitForIoChanged (*plugin, ++told)) << "audioMasterIOChanged after the change";

        plugin->mainsOn();
        plugin->startProcess();
        EXPECT_EQ (plugin->effect()->initialDelay, delay) << "a resume keeps it";
        EXPECT_EQ (clickArrival (*plugin), delay) << "the audio is late by exactly the delay reported";
        plugin->stopProcess();
        plugin->mainsOff();
        previous = delay;
    }
}

} // namespace
