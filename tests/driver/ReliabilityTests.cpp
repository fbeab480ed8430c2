// The built module under hostile conditions, as a host drives it: extreme and
// invalid input, every slope and filter type at extreme cutoffs and
// resonances and sample rates, garbage parameter values, and arbitrary block
// sizes.

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace
{

using namespace module_test;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// In the Butterworth type inputs are clamped to -30..20 and the resonance
// adds at most 1 per side, so anything near this is a filter running away.
// (The ladder's one-pole stages turn into steep treble boosts at cutoffs
// above the rate / pi, by design, so for it only finiteness is checked.)
constexpr float runaway = 1000.0f;

// Segments of 256 frames: white noise, a full-scale square, a full-scale
// square at half the rate, DC, an impulse, NaN, infinities of both signs, and
// noise again to show the state did not latch.
Stereo hostileSignal (unsigned seed)
{
    constexpr size_t segment = 256;
    auto s = noise (8 * segment, seed);
    for (size_t i = 0; i < segment; ++i)
    {
        const float square = (i / 16) % 2 == 0 ? 1.0f : -1.0f;
        const float nyquist = i % 2 == 0 ? 1.0f : -1.0f;
        const float impulse = i == 0 ? 1.0f : 0.0f;
        const float values[][2] { { square, -square }, { nyquist, nyquist }, { 1.0f, -1.0f },
                                  { impulse, impulse }, { nan, nan }, { inf, -inf } };
        for (size_t k = 0; k < 6; ++k)
        {
            s.left[(k + 1) * segment + i] = values[k][0];
            s.right[(k + 1) * segment + i] = values[k][1];
        }
    }
    return s;
}

// The first frame that is not finite or beyond `limit`, or -1.
long firstBadFrame (const Stereo& out, float limit = runaway)
{
    for (size_t i = 0; i < out.size(); ++i)
        for (float x : { out.left[i], out.right[i] })
            if (! std::isfinite (x) || std::abs (x) > limit)
                return (long) i;
    return -1;
}

// Root mean square of both channels from frame `from` on.
double rms (const Stereo& s, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i)
        sum += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
    return std::sqrt (sum / (2.0 * (double) (s.size() - from)));
}

class FiniteOutput : public ::testing::TestWithParam<double> {};

// For every cutoff and resonance the followers glide there (through whatever
// lies between) under noise; then every filter type and slope gets the
// hostile signal. Cutoffs include half the rate, where the highpass peak
// sits, and half the rate / 0.9, where the lowpass peak sits.
TEST_P (FiniteOutput, EverySettingAndSignal)
{
    const double rate = GetParam();
    auto plugin = loadModule (rate, 4096);
    const Indexes at (*plugin);

    std::vector<double> cutoffs { 5.0, 1000.0, 40000.0 };
    for (double singular : { rate / 2.0, rate / 1.8 })
        if (singular < 40000.0)
            cutoffs.push_back (singular);

    const auto settleInput = noise ((size_t) (0.2 * rate), 1);
    const auto hostile = hostileSignal (2);

    for (double cutoff : cutoffs)
        for (float reso : { 0.0f, 0.5f, 1.0f })
        {
            std::ostringstream where;
            where << rate << " Hz, cutoffs " << cutoff << " Hz, resonance " << reso;

            plugin->setParameter (at.filtMode, choice (0));
            plugin->setParameter (at.hpMode, choice (4));
            plugin->setParameter (at.lpMode, choice (4));
            plugin->setParameter (at.hpFreq, positionOf (cutoff));
            plugin->setParameter (at.lpFreq, positionOf (cutoff));
            plugin->setParameter (at.hpReso, reso);
            plugin->setParameter (at.lpReso, reso);
            const auto settled = process (*plugin, settleInput, 4096);
            ASSERT_EQ (firstBadFrame (settled), -1) << where.str() << ", gliding there";

            for (int filterType : { 0, 1 })
                for (int slope : { 0, 1, 2, 3, 4, 9 })
                {
                    plugin->setParameter (at.filtMode, choice (filterType));
                    plugin->setParameter (at.hpMode, choice (slope));
                    plugin->setParameter (at.lpMode, choice (slope));
                    const auto out = process (*plugin, hostile, 512);
                    const float limit = filterType == 0 ? runaway : std::numeric_limits<float>::max();
                    ASSERT_EQ (firstBadFrame (out, limit), -1)
                        << where.str() << ", filter type " << filterType << ", slope " << slope;
                }
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, FiniteOutput,
                          ::testing::Values (8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0));

// What a careless host may write through setParameter, into every parameter
// in turn and then into all of them at once. Afterwards the host restores the
// settings and the module sounds as a fresh one with those settings does.
class CarelessValues : public ::testing::TestWithParam<int> {};

TEST_P (CarelessValues, OutputStaysFiniteAndRecovers)
{
    const int filterType = GetParam();
    auto plugin = loadModule (48000.0, 1024);
    const Indexes at (*plugin);
    plugin->setParameter (at.filtMode, choice (filterType));
    plugin->setParameter (at.hpMode, choice (4));
    plugin->setParameter (at.lpMode, choice (3));
    plugin->setParameter (at.hpFreq, positionOf (200.0));
    plugin->setParameter (at.lpFreq, positionOf (5000.0));
    plugin->setParameter (at.hpReso, 0.9f);
    plugin->setParameter (at.lpReso, 0.8f);
    const auto settings = plugin->chunk (false);
    const float limit = filterType == 0 ? runaway : std::numeric_limits<float>::max();

    const auto input = noise (512, 3);
    process (*plugin, noise (12000, 4), 1024);

    for (float bad : { nan, inf, -inf, -1.0f, 2.0f, 1.0e30f })
    {
        for (int i = 0; i < plugin->numParams(); ++i)
        {
            const float previous = plugin->parameter (i);
            plugin->setParameter (i, bad);
            const auto out = process (*plugin, input, 1024);
            ASSERT_EQ (firstBadFrame (out, limit), -1) << "value " << bad << " in parameter " << i;
            plugin->setParameter (i, previous);
        }

        for (int i = 0; i < plugin->numParams(); ++i)
            plugin->setParameter (i, bad);
        const auto out = process (*plugin, noise (4096, 5), 1024);
        ASSERT_EQ (firstBadFrame (out, limit), -1) << "value " << bad << " in every parameter";
        plugin->setChunk (settings, false);
    }

    // Half a second of the same noise into this module and a fresh one with
    // the same settings: once the glides are over, this one sounds like the
    // fresh one. (Not bit for bit: each follower stops within its tolerance of
    // the target, and near a strong resonance that is audible.)
    auto fresh = loadModule (48000.0, 1024);
    fresh->setChunk (settings, false);
    const auto tail = noise (24000, 6);
    const auto recovered = process (*plugin, tail, 1024);
    const auto expected = process (*fresh, tail, 1024);
    ASSERT_EQ (firstBadFrame (recovered), -1);
    EXPECT_NEAR (rms (recovered, 12000), rms (expected, 12000), 0.05 * rms (expected, 12000));
}

INSTANTIATE_TEST_SUITE_P (FilterTypes, CarelessValues, ::testing::Values (0, 1));

// Something the host does at a fixed frame.
struct Event
{
    size_t frame;
    std::function<void (Plugin&)> apply;
};

// Renders `in` with the events applied at their frames; between events the
// blocks come from `nextBlock` (may be empty, at most 8192 frames).
Stereo renderSplit (const Stereo& in, const std::vector<Event>& events, const std::function<int()>& nextBlock)
{
    auto plugin = loadModule (48000.0, 8192);
    Stereo out { std::vector<float> (in.size()), std::vector<float> (in.size()) };
    size_t frame = 0, nextEvent = 0;
    while (frame < in.size())
    {
        while (nextEvent < events.size() && events[nextEvent].frame == frame)
            events[nextEvent++].apply (*plugin);
        const size_t limit = nextEvent < events.size() ? events[nextEvent].frame : in.size();
        const int frames = (int) std::min ((size_t) nextBlock(), limit - frame);
        processBlock (*plugin, in, out, frame, frames);
        frame += (size_t) frames;
    }
    return out;
}

// The frame loop is the same whatever the host's block sizes: a long signal
// with automation, a settings load, a restart and garbage at fixed frames
// gives bit-identical output for fixed blocks, random blocks up to 8192
// frames with empty ones among them, and tiny blocks. The signal spans
// several 65,536-frame periodic refreshes, which fall at different places in
// the blocks.
TEST (BlockSizes, OutputIsBitIdenticalWhateverTheSplit)
{
    auto probe = loadModule (48000.0, 512);
    const Indexes at (*probe);
    const auto defaults = probe->chunk (false);
    probe.reset();

    auto set = [] (int index, float value) { return [=] (Plugin& p) { p.setParameter (index, value); }; };
    const std::vector<Event> events {
        { 1000, set (at.hpFreq, 0.4f) },
        { 20000, set (at.hpReso, 0.9f) },
        { 20000, set (at.hpMode, choice (4)) },
        { 50001, set (at.lpFreq, 0.5f) },
        { 50001, set (at.lpReso, 0.7f) },
        { 50001, set (at.lpMode, choice (3)) },
        { 70000, set (at.filtMode, choice (1)) },
        { 90000, set (at.hpMode, choice (1)) },
        { 100003, [&] (Plugin& p) { p.setChunk (defaults, false); } },
        { 120000, set (at.filtMode, choice (0)) },
        { 120000, set (at.hpFreq, 0.7f) },
        { 120000, set (at.lpFreq, 0.72f) },
        { 140000, [] (Plugin& p) { p.mainsOff(); p.mainsOn(); p.startProcess(); } },
        { 150000, set (at.hpFreq, nan) },
        { 160000, set (at.hpFreq, 0.3f) },
        { 165000, set (at.hpMode, choice (7)) },
        { 170000, set (at.filtMode, choice (5)) },
        { 180000, set (at.filtMode, choice (0)) },
    };

    auto in = noise (210000, 7);
    for (size_t i = 30000; i < 30100; ++i)
        in.left[i] = nan;

    const auto fixed = renderSplit (in, events, [] { return 4096; });

    std::mt19937 generator (8);
    std::uniform_int_distribution<int> size (0, 8192);
    std::uniform_int_distribution<int> percent (0, 99);
    const auto random = renderSplit (in, events, [&] { return percent (generator) < 10 ? 0 : size (generator); });

    std::uniform_int_distribution<int> tiny (0, 7);
    const auto small = renderSplit (in, events, [&] { return tiny (generator); });

    ASSERT_EQ (firstBadFrame (fixed), -1);
    EXPECT_NE (fixed.left, in.left) << "the automation filters the signal";
    EXPECT_TRUE (fixed.left == random.left && fixed.right == random.right) << "random blocks up to 8192 frames";
    EXPECT_TRUE (fixed.left == small.left && fixed.right == small.right) << "blocks of 0 to 7 frames";
}

} // namespace
