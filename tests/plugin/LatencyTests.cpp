// The oversampling's latency as a VST2 host sees it: the initial delay after
// a settings document chooses a factor, the host told through
// audioMasterIOChanged, and the audio really delayed by that much.

#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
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
std::vector<std::uint8_t> document (const std::string& oversampling,
                                    const std::string& filters = "hp_mode=\"0.0000\" lp_mode=\"0.0000\"")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <settings " + filters;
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

// Bypassed, an oversampled instance hands on its input as late as its
// processed signal, so that the host's compensation still holds and a fade
// blends two signals that line up: no step at the switch either way.
TEST (OversamplingLatency, BypassKeepsTheLatencyAndFadesWithoutAStep)
{
    constexpr double rate = 48000.0;
    auto plugin = Plugin::load (BZF_MODULE_PATH, rate, kBlock);
    plugin->open();
    plugin->setSampleRate (rate);
    plugin->setBlockSize (kBlock);
    // Butterworth highpass, 48 dB/oct at 800 Hz: far from its input on a 1 kHz tone.
    plugin->setChunk (document ("4", "hp_mode=\"0.4444\" hp_freq=\"0.5647\" lp_mode=\"0.0000\" filtmode=\"0.0000\""),
                      false);
    plugin->mainsOn();
    plugin->startProcess();
    const int delay = plugin->effect()->initialDelay;
    ASSERT_GT (delay, 0);

    plugin->setBypass (true);
    EXPECT_EQ (clickArrival (*plugin), delay) << "the bypassed input is late by the reported delay";
    plugin->setBypass (false);

    // A 1 kHz tone at 0.5, switched between blocks.
    const int frames = 24000;
    std::vector<float> in ((size_t) frames), out ((size_t) frames), right ((size_t) kBlock), rightOut ((size_t) kBlock);
    for (int i = 0; i < frames; ++i)
        in[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / rate);
    for (int start = 0; start + kBlock <= frames; start += kBlock)
    {
        if (start == 12 * kBlock)
            plugin->setBypass (true);
        if (start == 24 * kBlock)
            plugin->setBypass (false);
        std::copy (in.begin() + start, in.begin() + start + kBlock, right.begin());
        float* ins[] { in.data() + start, right.data() };
        float* outs[] { out.data() + start, rightOut.data() };
        plugin->processReplacing (ins, outs, kBlock);
    }
    const auto largestStep = [] (const std::vector<float>& x, int from, int to) {
        float step = 0.0f;
        for (int i = from + 1; i < to; ++i)
            step = std::max (step, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
        return step;
    };
    const int used = frames / kBlock * kBlock;
    EXPECT_LE (largestStep (out, 8 * kBlock, used) / largestStep (in, 0, used), 1.5);
    // Bypassed and faded: the input, as late as the delay.
    for (int i = 12 * kBlock + 600; i < 24 * kBlock; ++i)
        ASSERT_EQ (out[(size_t) i], in[(size_t) (i - delay)]) << "frame " << i;
}

// What a host that compensates the latency plays: a 4x render of a static
// lowpass, moved earlier by the delay the module reports, lines up with the
// 1x render. Tones in the pass band keep their level within 0.1 dB and lie
// within a fifth of a sample of each other: the bilinear transform bends the
// 1x filter's phase so that it is about a tenth of a sample earlier than the
// analog filter the 4x one comes close to; a compensation off by a sample
// would be a whole sample out.
TEST (OversamplingLatency, ACompensated4xRenderLinesUpWithThe1xRender)
{
    constexpr double rate = 48000.0;
    constexpr int frames = 48000, window = 4800;  // 10 Hz bins: the tones are whole periods
    const double tones[] { 100.0, 440.0, 1000.0, 2000.0 };
    std::vector<float> input ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        for (const double hz : tones)
            input[(size_t) i] += 0.1f * (float) std::sin (2.0 * M_PI * hz * i / rate);

    // Butterworth, 24 dB/oct at 4 kHz, no resonance; the highpass off.
    const std::string lowpass = "hp_mode=\"0.0000\" lp_mode=\"0.3333\" lp_freq=\"0.7438\" lp_reso=\"0.0000\" "
                                "filtmode=\"0.0000\"";
    struct Render
    {
        std::vector<float> out;
        int delay = 0;
    };
    const auto render = [&] (const char* factor) {
        auto plugin = Plugin::load (BZF_MODULE_PATH, rate, kBlock);
        plugin->open();
        plugin->setSampleRate (rate);
        plugin->setBlockSize (kBlock);
        plugin->setChunk (document (factor, lowpass), false);
        plugin->mainsOn();
        plugin->startProcess();
        Render r;
        r.delay = plugin->effect()->initialDelay;
        r.out.resize ((size_t) frames);
        std::vector<float> right ((size_t) kBlock), rightOut ((size_t) kBlock);
        for (int start = 0; start + kBlock <= frames; start += kBlock)
        {
            std::copy (input.begin() + start, input.begin() + start + kBlock, right.begin());
            float* ins[] { input.data() + start, right.data() };
            float* outs[] { r.out.data() + start, rightOut.data() };
            plugin->processReplacing (ins, outs, kBlock);
        }
        return r;
    };
    const auto plain = render ("1");
    const auto oversampled = render ("4");
    ASSERT_EQ (plain.delay, 0);
    ASSERT_GT (oversampled.delay, 0);

    // The tone's complex amplitude over a window that starts `from` frames in.
    const auto tone = [&] (const std::vector<float>& signal, int from, double hz) {
        std::complex<double> sum;
        for (int i = 0; i < window; ++i)
            sum += (double) signal[(size_t) (from + i)] * std::polar (1.0, -2.0 * M_PI * hz * i / rate);
        return sum;
    };
    const int from = 24000;  // the filters and glides have long settled
    for (const double hz : tones)
    {
        SCOPED_TRACE (std::to_string ((int) hz) + " Hz");
        const auto a = tone (plain.out, from, hz);
        const auto b = tone (oversampled.out, from + oversampled.delay, hz);
        const double db = 20.0 * std::log10 (std::abs (b) / std::abs (a));
        const double later = -std::arg (b / a) / (2.0 * M_PI * hz / rate);  // samples
        std::printf ("  %4.0f Hz: 4x less 1x %+.4f dB, %+.3f samples later (latency %d)\n", hz, db, later,
                     oversampled.delay);
        EXPECT_NEAR (db, 0.0, 0.1);
        EXPECT_LT (std::abs (later), 0.2) << "the compensated 4x render is " << later << " samples later";
    }
}

} // namespace
