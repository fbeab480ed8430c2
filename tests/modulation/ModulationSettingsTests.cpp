// The processor's path to the engine's copy of the LFO and step settings.

#include "ModulationTestSupport.h"

#include "parameters/EngineUnits.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace modulation_test;
using brantix::EngineProbe;
using brantix::Glides;

// The engine keeps its own copy of the LFO and step settings; every way a
// value can change must reach it: a loaded document at the next frame, a
// write that nobody announces at the latest at the periodic refresh.
TEST (ModulationSettings, LoadedDocumentsAndUnannouncedWritesReachTheEngine)
{
    juce::MemoryBlock document;
    {
        MainAudioProcessor source;
        set (source.lfoToLpReso[2], 0.8f);
        set (source.seqToHpFreq[0], 0.9f);
        source.getStateInformation (document);
    }

    MainAudioProcessor p;
    const auto& engine = EngineProbe::engine (p);
    const auto updates = [&engine] { return EngineProbe::updates (engine); };
    Rig rig (p);
    rig.head.ppq = 3.0;  // step 1 is active here
    rig.run (48000);     // the start-up glide settles
    auto before = updates();
    rig.run (4800);
    ASSERT_LT (updates() - before, 10);

    p.setStateInformation (document.getData(), (int) document.getSize());
    before = updates();
    rig.run (480);
    EXPECT_EQ (updates() - before, 480) << "the loaded depths keep the engine running";
    EXPECT_GT (EngineProbe::glides (engine).target (Glides::hpFreq), p.hpFreq->get()) << "the loaded step shifts the cutoff";

    // Back to neutral without telling anyone: the engine learns it at the
    // periodic refresh, and then it calms down.
    static_cast<juce::AudioProcessorParameter&> (*p.lfoToLpReso[2]).setValue (0.5f);
    static_cast<juce::AudioProcessorParameter&> (*p.seqToHpFreq[0]).setValue (0.5f);
    rig.run (65536 + 48000);
    before = updates();
    rig.run (4800);
    EXPECT_LT (updates() - before, 10);
    EXPECT_FLOAT_EQ (EngineProbe::glides (engine).target (Glides::hpFreq), p.hpFreq->get());
}

// Every grid point of every choice reaches the engine as a mode it has: the
// points past a list's entries play as the list says they do.
TEST (EngineUnits, EveryChoicePointIsAMode)
{
    using namespace brantix;
    MainAudioProcessor p;
    const auto at = [&p] (juce::AudioParameterFloatBrantix* which, int index)
    {
        return toEngineUnits (p, [&] (const juce::AudioParameterFloatBrantix& q)
                              { return &q == which ? entry (which, index) : q.get(); });
    };

    EXPECT_EQ (at (p.hpMode, 4).hpSlope, Slope::db48);
    EXPECT_EQ (at (p.lpMode, 7).lpSlope, Slope::bypass);
    EXPECT_EQ (at (p.filtMode, 1).filterType, FilterType::grungeLadder);
    EXPECT_EQ (at (p.filtMode, 5).filterType, FilterType::passThrough);
    EXPECT_EQ (at (p.lfoShape[1], 7).lfos[1].shape, LfoShape::barLockedFractal);
    EXPECT_EQ (at (p.lfoShape[1], 12).lfos[1].shape, LfoShape::sine);
    EXPECT_EQ (at (p.lfoSync[0], 3).lfos[0].sync, SyncType::tempo);
    EXPECT_EQ (at (p.lfoSync[0], 4).lfos[0].sync, SyncType::time);
    EXPECT_EQ (at (p.lfoMode[2], 6).lfos[2].noteLength, 4.0f);
    EXPECT_EQ (at (p.lfoMode[2], 16).lfos[2].noteLength, 0.125f);

    // Amounts are centred, the offset is in quarter notes.
    auto q = toEngineUnits (p, [] (const juce::AudioParameterFloatBrantix&) { return 1.0f; });
    EXPECT_EQ (q.lfos[5].toNextLfo, 1.0f);
    EXPECT_EQ (q.stepToLpFreq[9], 1.0f);
    EXPECT_EQ (q.seqOffset, 1024.0f);
    q = toEngineUnits (p, [] (const juce::AudioParameterFloatBrantix&) { return 0.0f; });
    EXPECT_EQ (q.lfos[0].curve, -1.0f);
    EXPECT_EQ (q.seqOffset, -1024.0f);
}

} // namespace
