// The engine tests' rig (tests/engine/EngineRig.h) must drive the engine as
// the processor does, or those tests pass on a schedule the plug-in never
// runs: the same writes, transport and audio must give the same updates and
// the same output, across the periodic refresh.

#include "ModulationTestSupport.h"
#include "../engine/EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace modulation_test;
using brantix::EngineParameters;

// The first frame where two outputs differ, bit for bit; -1 when none does.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return -1;
}

TEST (EngineRig, UpdatesAndOutputMatchTheProcessor)
{
    MainAudioProcessor p;
    p.seedRandomWalks (7);
    Rig host (p);
    engine_test::EngineRig rig;
    rig.engine.seedLfos (7);

    for (auto* head : { &host.head.playing, &rig.head.playing })
        *head = true;
    host.head.ppq = rig.head.ppq = 1.0;

    // Writes the processor's value (as its parameter holds it) to both.
    const auto both = [&] (juce::AudioParameterFloatBrantix* parameter, float value, auto field)
    {
        set (parameter, value);
        const float held = parameter->get();
        rig.write ([&] (EngineParameters& e) { field (e) = held; });
    };
    const auto target = [&] (juce::AudioParameterFloatBrantix* parameter, float value, float EngineParameters::*field)
    {
        set (parameter, value);
        rig.moveTarget (field, parameter->get());
    };

    both (p.lfoShape[0], entry (p.lfoShape[0], 2), [] (EngineParameters& e) -> float& { return e.lfos[0].shape; });
    both (p.lfoToHpFreq[0], 0.9f, [] (EngineParameters& e) -> float& { return e.lfos[0].toHpFreq; });
    both (p.seqToLpFreq[1], 0.8f, [] (EngineParameters& e) -> float& { return e.stepToLpFreq[1]; });
    target (p.hpFreq, 0.3f, &EngineParameters::hpFreq);
    EXPECT_EQ (firstDifference (host.run (20000, 512, 0.25f), rig.run (20000, 512, 0.25f)), -1);
    EXPECT_EQ (p.getEngine().updateCount(), rig.updates());

    // Modulation off, a slope switch and a resonance glide: the engine
    // calms down, so the periodic refresh is all that updates it later.
    both (p.lfoToHpFreq[0], 0.5f, [] (EngineParameters& e) -> float& { return e.lfos[0].toHpFreq; });
    both (p.seqToLpFreq[1], 0.5f, [] (EngineParameters& e) -> float& { return e.stepToLpFreq[1]; });
    both (p.lpMode, entry (p.lpMode, 4), [] (EngineParameters& e) -> float& { return e.lpMode; });
    target (p.hpReso, 0.6f, &EngineParameters::hpReso);
    const auto before = rig.updates();
    EXPECT_EQ (firstDifference (host.run (60000, 300, 0.25f), rig.run (60000, 300, 0.25f)), -1);
    EXPECT_EQ (p.getEngine().updateCount(), rig.updates());
    EXPECT_LT (rig.updates() - before, 20000) << "the engine came to rest, so the refresh schedule mattered";
}

} // namespace
