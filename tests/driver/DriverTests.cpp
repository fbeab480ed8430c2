// The processing driver on the product processor itself: when the control
// path runs, how the followers glide, how host automation reaches the
// filters, and which settings leave the audio untouched.

#include "DriverTestSupport.h"

#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using namespace driver_test;
using brantix::EngineProbe;
using brantix::Glides;

// Records the frame index of every control update: hands the engine one
// frame at a time and looks at its update count after each.
struct ProbeProcessor : MainAudioProcessor
{
    ProbeProcessor() { updateFrames.reserve (1 << 16); }

    void processFrames (float* const* channels, int numFrames, int ins, int outs) override
    {
        for (int i = 0; i < numFrames; ++i)
        {
            float* const frameChannels[] { channels[0] + i, outs > 1 ? channels[1] + i : nullptr };
            const auto before = EngineProbe::updates (engine());
            MainAudioProcessor::processFrames (frameChannels, 1, ins, outs);
            if (EngineProbe::updates (engine()) != before)
                updateFrames.push_back (frame);
            ++frame;
        }
    }

    const brantix::Engine& engine() const { return EngineProbe::engine<MainAudioProcessor> (*this); }
    const Glides& glides() const { return EngineProbe::glides (engine()); }
    const brantix::FilterChain& chain() const { return EngineProbe::chain (engine()); }

    // Updates at or after frame `from`.
    std::vector<long> updatesFrom (long from) const
    {
        std::vector<long> result;
        for (auto f : updateFrames)
            if (f >= from)
                result.push_back (f);
        return result;
    }

    long frame = 0;
    std::vector<long> updateFrames;
};

// Frames until the first frame without an update, counted from `from`: the
// length of an unbroken run of per-frame updates.
long perFrameRun (const ProbeProcessor& p, long from)
{
    long n = 0;
    for (auto f : p.updatesFrom (from))
    {
        if (f != from + n)
            break;
        ++n;
    }
    return n;
}

void settle (ProbeProcessor& p)
{
    silence (p, 12000);
}

TEST (DriverGlide, FreshInstanceStartsAtItsSettingsAndRests)
{
    ProbeProcessor p;
    prepare (p, 48000.0);

    // The lowpass stands at its default of 40 kHz from the first frame.
    silence (p, 1);
    EXPECT_EQ (p.glides().current (Glides::lpFreq), 1.0f);
    EXPECT_EQ (p.glides().current (Glides::hpFreq), 0.0f);

    // 2^16 frames plus a little: the first frames find the four targets
    // "moved" from nothing, one a frame; then only the counter's wrap.
    silence (p, 66000 - 1);
    EXPECT_EQ (p.updateFrames, (std::vector<long> { 0, 1, 2, 3, 4, 65535 }));
}

// After the start, a loaded state glides like automation does; the next
// prepare starts at the settings again.
TEST (DriverGlide, StateLoadGlidesAndAPrepareStartsAtTheSettings)
{
    MainAudioProcessor saved;
    hostWrite (byId (saved, "lp_freq"), 0.3f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    ProbeProcessor p;
    prepare (p, 48000.0);
    silence (p, 1000);
    p.setStateInformation (state.getData(), (int) state.getSize());
    silence (p, 1);
    const float target = p.glides().target (Glides::lpFreq);
    EXPECT_NEAR (target, 0.3f, 1e-4f);
    EXPECT_GT (p.glides().current (Glides::lpFreq), 0.99f) << "no jump";
    // One time constant (20 ms) in, about 63 % of the way down.
    silence (p, 959);
    EXPECT_NEAR (p.glides().current (Glides::lpFreq), 1.0f - 0.7f * (1.0f - std::exp (-1.0f)), 0.01f);

    prepare (p, 48000.0);
    silence (p, 1);
    EXPECT_EQ (p.glides().current (Glides::lpFreq), target);
}

// The four parameters that glide are watched per frame.
struct WatchedCase
{
    const char* id;
    float value;
};

void PrintTo (const WatchedCase& c, std::ostream* os)
{
    *os << c.id << " to " << c.value;
}

class WatchedAutomation : public ::testing::TestWithParam<WatchedCase> {};

TEST_P (WatchedAutomation, RefreshesAtTheNextFrameAndGlides)
{
    const auto c = GetParam();
    ProbeProcessor p;
    prepare (p, 48000.0);
    settle (p);

    auto& parameter = byId (p, c.id);
    const long changedAt = p.frame;
    hostWrite (parameter, c.value);
    silence (p, 4);

    const auto updates = p.updatesFrom (changedAt);
    ASSERT_FALSE (updates.empty()) << "no refresh after the change";
    EXPECT_LE (updates.front(), changedAt + 1);

    const std::string id = c.id;
    const float target = id == "hp_freq"   ? p.glides().target (Glides::hpFreq)
                         : id == "lp_freq" ? p.glides().target (Glides::lpFreq)
                         : id == "hp_reso" ? p.glides().target (Glides::hpReso)
                                           : p.glides().target (Glides::lpReso);
    EXPECT_EQ (target, c.value);

    // It keeps refreshing every frame while the follower glides.
    silence (p, 2000);
    EXPECT_EQ (perFrameRun (p, updates.front()), p.frame - updates.front());
}

INSTANTIATE_TEST_SUITE_P (Table, WatchedAutomation,
                          ::testing::Values (WatchedCase { "hp_freq", 0.5f }, WatchedCase { "lp_freq", 0.25f },
                                             WatchedCase { "hp_reso", 0.75f }, WatchedCase { "lp_reso", 1.0f }));

// Parameters the engine reads only in its control update: a host-side change
// must reach the filters by the next frame, not at the next counter wrap.
// Input is DC of 1 through a chain that passes it exactly, so the first frame
// after the change shows whether the switch to the new setting has begun.
struct UnwatchedCase
{
    int hpSlopeBefore, filterTypeBefore;
    const char* id;
    int index;
};

void PrintTo (const UnwatchedCase& c, std::ostream* os)
{
    *os << c.id << " to index " << c.index;
}

class UnwatchedAutomation : public ::testing::TestWithParam<UnwatchedCase> {};

TEST_P (UnwatchedAutomation, TakesEffectAtTheNextFrame)
{
    const auto c = GetParam();
    ProbeProcessor p;
    prepare (p, 48000.0);
    hostWrite (*p.hpFreq, positionOf (1000.0));
    hostWrite (*p.lpFreq, positionOf (1000.0));
    hostWrite (*p.hpMode, choice (c.hpSlopeBefore));
    hostWrite (*p.lpMode, choice (0));
    hostWrite (*p.filtMode, choice (c.filterTypeBefore));
    silence (p, 20000);

    const std::vector<float> dc (512, 1.0f);
    const auto before = render (p, dc, dc, 512);
    ASSERT_EQ (before.left.back(), 1.0f) << "the chain passes DC exactly before the change";

    const long changedAt = p.frame;
    hostWrite (byId (p, c.id), choice (c.index));
    const auto after = render (p, dc, dc, 512);

    ASSERT_FALSE (p.updatesFrom (changedAt).empty()) << "no refresh after the change";
    EXPECT_EQ (p.updatesFrom (changedAt).front(), changedAt) << "the refresh comes before the next frame";
    // The switch crossfades over 10 ms (480 frames) from the next frame on.
    EXPECT_LT (after.left[0], 1.0f) << "the first frame after the change moves toward the new setting";
    EXPECT_FALSE (EngineProbe::fading (p.engine())) << "the crossfade is over within the block";
    const auto settled = render (p, dc, dc, 512);
    EXPECT_LT (std::abs (settled.left.back() - after.left.back()), 1e-3f) << "the new setting alone after the fade";
}

INSTANTIATE_TEST_SUITE_P (Table, UnwatchedAutomation,
                          ::testing::Values (UnwatchedCase { 0, 0, "hp_mode", 4 }, UnwatchedCase { 0, 0, "hp_mode", 1 },
                                             UnwatchedCase { 0, 0, "lp_mode", 2 },
                                             // the ladder is set up only while selected
                                             UnwatchedCase { 4, 2, "filtmode", 1 }));

// A host that writes a slope every frame: one crossfade runs at a time, the
// switches in between wait for it, and the last value written is the one that
// ends up in force.
TEST (SlopeSwitches, WritesEveryFrameGiveOneCrossfadeAtATime)
{
    ProbeProcessor p;
    prepare (p, 48000.0);
    silence (p, 20000);

    const std::vector<float> frame (1, 0.25f);
    int fadesStarted = 0;
    bool wasFading = false;
    for (int n = 0; n < 4800; ++n)  // 100 ms
    {
        hostWrite (*p.lpMode, choice (1 + n % 4));
        render (p, frame, frame, 1);
        fadesStarted += EngineProbe::fading (p.engine()) && ! wasFading ? 1 : 0;
        wasFading = EngineProbe::fading (p.engine());
    }
    EXPECT_EQ (fadesStarted, 10) << "one 10 ms crossfade after the other";

    silence (p, 960);
    EXPECT_FALSE (EngineProbe::fading (p.engine()));
    EXPECT_EQ (p.chain().lpOrder, 8) << "the last value written, \"48 dB/oct\", is in force";
}

// Indexes without a filter type pass the audio untouched, whatever the
// cutoffs, slopes and resonances; 0 and 1 do filter it.
class FilterTypeIndex : public ::testing::TestWithParam<int> {};

TEST_P (FilterTypeIndex, UnnamedIndexesPassAudioUnchanged)
{
    const int index = GetParam();
    MainAudioProcessor p;
    prepare (p, 48000.0);
    hostWrite (*p.hpFreq, positionOf (800.0));
    hostWrite (*p.lpFreq, positionOf (1200.0));
    hostWrite (*p.hpReso, 1.0f);
    hostWrite (*p.lpReso, 1.0f);
    hostWrite (*p.hpMode, choice (4));
    hostWrite (*p.lpMode, choice (4));
    hostWrite (*p.filtMode, choice (index));

    const auto inL = noise (30000, 1), inR = noise (30000, 2);
    const auto out = render (p, inL, inR, 1000);

    if (index >= 2)
    {
        EXPECT_EQ (out.left, inL);
        EXPECT_EQ (out.right, inR);
    }
    else
    {
        EXPECT_NE (out.left, inL);
    }
}

INSTANTIATE_TEST_SUITE_P (Indexes, FilterTypeIndex, ::testing::Range (0, 10));

// "bypass" and the slope indexes without an entry switch a side off: neither
// its cascade nor its resonance touches the audio, even at full resonance.
struct OffSlopeCase
{
    bool highpass;
    int index;
};

void PrintTo (const OffSlopeCase& c, std::ostream* os)
{
    *os << (c.highpass ? "hp_mode" : "lp_mode") << " index " << c.index;
}

class OffSlope : public ::testing::TestWithParam<OffSlopeCase> {};

TEST_P (OffSlope, NoCascadeAndNoResonance)
{
    const auto c = GetParam();
    MainAudioProcessor p;
    prepare (p, 48000.0);
    hostWrite (*p.filtMode, choice (0));
    hostWrite (*p.hpFreq, positionOf (1000.0));
    hostWrite (*p.lpFreq, positionOf (1000.0));

    // The side under test at full resonance; the other side off and flat.
    hostWrite (c.highpass ? *p.hpReso : *p.lpReso, 1.0f);
    hostWrite (c.highpass ? *p.lpReso : *p.hpReso, 0.0f);
    hostWrite (c.highpass ? *p.hpMode : *p.lpMode, choice (c.index));
    hostWrite (c.highpass ? *p.lpMode : *p.hpMode, choice (0));

    const auto inL = noise (30000, 3), inR = noise (30000, 4);
    const auto out = render (p, inL, inR, 700);
    EXPECT_EQ (out.left, inL);
    EXPECT_EQ (out.right, inR);

    // The same side at 6 dB/oct does filter and inject (the test can fail).
    hostWrite (c.highpass ? *p.hpMode : *p.lpMode, choice (1));
    const auto filtered = render (p, inL, inR, 700);
    EXPECT_NE (filtered.left, inL);
}

std::vector<OffSlopeCase> offSlopeCases()
{
    std::vector<OffSlopeCase> cases;
    for (bool hp : { true, false })
        for (int index : { 0, 5, 6, 7, 8, 9 })
            cases.push_back ({ hp, index });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Table, OffSlope, ::testing::ValuesIn (offSlopeCases()));

// In the ladder the resonance is the raw parameter, applied at once; the
// resonance followers stand still, so the control path keeps running.
TEST (GrungeLadderMode, RawResonanceReachesTheLadderAtOnce)
{
    ProbeProcessor p;
    prepare (p, 48000.0);
    hostWrite (*p.filtMode, choice (1));
    hostWrite (*p.hpFreq, positionOf (300.0));
    settle (p);
    const float frozen = p.glides().current (Glides::hpReso);

    const long changedAt = p.frame;
    hostWrite (*p.hpReso, 0.8f);
    hostWrite (*p.lpReso, 0.6f);
    silence (p, 2);

    const double hpDrive = (double) p.hpReso->get();
    const double lpDrive = (double) p.lpReso->get();
    EXPECT_DOUBLE_EQ (p.chain().hpLadder.drive, 15.0 * std::pow (hpDrive, 4.0));
    EXPECT_DOUBLE_EQ (p.chain().lpLadder.drive, 80.0 * std::pow (lpDrive, 4.0));
    EXPECT_LE (p.updatesFrom (changedAt).front(), changedAt + 1);

    silence (p, 3000);
    EXPECT_EQ (p.glides().current (Glides::hpReso), frozen) << "the resonance follower does not move in this mode";
    EXPECT_EQ (p.glides().target (Glides::hpReso), p.hpReso->get());
    EXPECT_EQ (perFrameRun (p, changedAt + 1), p.frame - (changedAt + 1))
        << "the frozen follower is away from its target, so updates run every frame";
}

// An implausible host rate keeps the last good one: the output is what the
// processor gives at the good rate throughout.
class ImplausibleRate : public ::testing::TestWithParam<double> {};

TEST_P (ImplausibleRate, KeepsTheLastGoodRate)
{
    const double badRate = GetParam();
    MainAudioProcessor reference, p;
    for (auto* q : { &reference, &p })
    {
        prepare (*q, 44100.0);
        hostWrite (*q->lpFreq, positionOf (2000.0));
        hostWrite (*q->lpReso, 0.7f);
    }

    const auto inL = noise (20000, 5), inR = noise (20000, 6);
    const auto expectedFirst = render (reference, inL, inR, 500);

    const auto first = render (p, inL, inR, 500);
    p.setRateAndBufferSizeDetails (badRate, 500);
    p.prepareToPlay (badRate, 500);
    reference.prepareToPlay (44100.0, 500);  // the same refresh at the same frame
    const auto second = render (p, inR, inL, 500);
    const auto expectedSecond = render (reference, inR, inL, 500);

    EXPECT_EQ (first.left, expectedFirst.left);
    EXPECT_EQ (EngineProbe::engine (p).hostRate(), 44100.0);
    EXPECT_EQ (second.left, expectedSecond.left);
    EXPECT_EQ (second.right, expectedSecond.right);
}

INSTANTIATE_TEST_SUITE_P (Rates, ImplausibleRate,
                          ::testing::Values (0.0, -44100.0, 999.0, 1.0e11, std::nan (""), HUGE_VAL));

} // namespace
