// The processor's path to the engine's copy of the LFO and step settings.

#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace modulation_test;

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
    const auto& engine = p.getEngine();
    Rig rig (p);
    rig.head.ppq = 3.0;  // step 1 is active here
    rig.run (48000);     // the start-up glide settles
    auto before = engine.updateCount();
    rig.run (4800);
    ASSERT_LT (engine.updateCount() - before, 10);

    p.setStateInformation (document.getData(), (int) document.getSize());
    before = engine.updateCount();
    rig.run (480);
    EXPECT_EQ (engine.updateCount() - before, 480) << "the loaded depths keep the engine running";
    EXPECT_GT (engine.inspect().hpFreqSmoother.target, p.hpFreq->get()) << "the loaded step shifts the cutoff";

    // Back to neutral without telling anyone: the engine learns it at the
    // periodic refresh, and then it calms down.
    static_cast<juce::AudioProcessorParameter&> (*p.lfoToLpReso[2]).setValue (0.5f);
    static_cast<juce::AudioProcessorParameter&> (*p.seqToHpFreq[0]).setValue (0.5f);
    rig.run (65536 + 48000);
    before = engine.updateCount();
    rig.run (4800);
    EXPECT_LT (engine.updateCount() - before, 10);
    EXPECT_FLOAT_EQ (engine.inspect().hpFreqSmoother.target, p.hpFreq->get());
}

} // namespace
