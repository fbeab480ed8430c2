// How an instance starts, through the built module as a host drives it: at
// its settings from the first frame, with no sweep of the cutoffs from their
// lowest; settings that move later, by automation or a loaded state, glide.

#include "ModuleTestSupport.h"
#include "../support/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Named: the program compiles as one source with the other sound tests.
namespace start_sound_test
{

using namespace module_test;

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr size_t period = 48;  // of the 1 kHz tone

// A 1 kHz tone at 0.5 on both channels.
Stereo tone (size_t frames)
{
    Stereo s { std::vector<float> (frames), std::vector<float> (frames) };
    for (size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = 0.5f * (float) std::sin (2.0 * pi * 1000.0 * (double) i / rate);
    return s;
}

std::unique_ptr<Plugin> startedWith (const std::vector<std::pair<std::string, float>>& settings)
{
    auto plugin = Plugin::load (BZF_MODULE_PATH, rate, block);
    plugin->open();
    plugin->setSampleRate (rate);
    plugin->setBlockSize (block);
    for (const auto& [id, value] : settings)
        plugin->setParameter (indexOf (*plugin, id), value);
    plugin->mainsOn();
    plugin->startProcess();
    return plugin;
}

using test_levels::peakOf;
using test_levels::rmsOf;

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

TEST (InstanceStart, AtDefaultsTheFirstTenMillisecondsAreAtTheSteadyLevel)
{
    auto plugin = startedWith ({});
    const auto out = process (*plugin, tone (24000), block);
    // 480 frames are ten whole periods of the tone.
    EXPECT_LT (std::abs (decibels (rmsOf (out.left, 0, 480) / rmsOf (out.left, 19200, 480))), 1.0);
}

TEST (InstanceStart, OpenResonantLowpassHasNoPeakAboveTheSteadyOne)
{
    // A burst of noise at the start, and the same burst once everything has
    // settled and rung out; each with the 100 ms after it.
    auto plugin = startedWith ({ { "lp_freq", 1.0f }, { "lp_reso", 1.0f }, { "hp_reso", 1.0f } });
    constexpr size_t burst = 4800, gap = 96000, after = 4800;
    const auto bursts = noise (burst, 11, 0.5f);
    Stereo in { std::vector<float> (2 * burst + gap + after), {} };
    std::copy (bursts.left.begin(), bursts.left.end(), in.left.begin());
    std::copy (bursts.left.begin(), bursts.left.end(), in.left.begin() + (long) (burst + gap));
    in.right = in.left;
    const auto out = process (*plugin, in, block);

    const double start = peakOf (out.left, 0, burst + after), steady = peakOf (out.left, burst + gap, burst + after);
    RecordProperty ("start_peak", std::to_string (start));
    RecordProperty ("steady_peak", std::to_string (steady));
    EXPECT_GT (steady, 0.1);
    EXPECT_LE (start, 1.01 * steady);
}

// The lowpass moves from 40 kHz down to about 75 Hz half a second in, under
// the tone: by automation or by a loaded state it glides (the first period
// after the move sounds as before, 20 ms later the tone is still there, 100 ms
// later it is gone); a prepare (the host switching the effect off and on)
// starts at the new setting, and only the filters' ringing is left 20 ms on.
TEST (InstanceStart, LaterMovesGlideAndAPrepareStartsAtTheSettings)
{
    auto closed = startedWith ({ { "lp_freq", 0.3f } });
    const auto closedState = closed->chunk (false);

    const struct
    {
        const char* what;
        std::function<void (Plugin&)> move;
        bool prepares;
    } moves[] {
        { "automation", [] (Plugin& p) { p.setParameter (indexOf (p, "lp_freq"), 0.3f); }, false },
        { "state load", [&] (Plugin& p) { p.setChunk (closedState, false); }, false },
        { "prepare after automation", [] (Plugin& p)
          {
              p.setParameter (indexOf (p, "lp_freq"), 0.3f);
              p.stopProcess();
              p.mainsOff();
              p.mainsOn();
              p.startProcess();
          },
          true },
    };
    const auto in = tone (36000);
    const size_t at = 47 * (size_t) block;  // between two blocks, half a second in
    for (const auto& [what, move, prepares] : moves)
    {
        SCOPED_TRACE (what);
        auto plugin = startedWith ({});
        Stereo out { std::vector<float> (in.size()), std::vector<float> (in.size()) };
        for (size_t start = 0; start < in.size(); start += block)
        {
            if (start == at)
                move (*plugin);
            processBlock (*plugin, in, out, start, (int) std::min ((size_t) block, in.size() - start));
        }
        const double before = rmsOf (out.left, at - period, period);
        const auto level = [&] (size_t from) { return decibels (rmsOf (out.left, from, period) / before); };
        EXPECT_LT (level (at + 4800), -30.0) << "the move happened";
        if (prepares)
        {
            EXPECT_LT (level (at + 960), -30.0) << "at the setting from the first frame";
        }
        else
        {
            EXPECT_GT (level (at), -1.0) << "no jump";
            EXPECT_GT (level (at + 960), -10.0) << "still on its way";
        }
    }
}

} // namespace start_sound_test
