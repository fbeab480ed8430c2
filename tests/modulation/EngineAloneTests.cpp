// The processor is glue: the engine driven on its own, with the same settings
// in its own units and the same transport, gives the plug-in's output bit for
// bit, whatever the settings.

#include "ModulationTestSupport.h"

#include "engine/ParameterStore.h"
#include "parameters/EngineUnits.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace modulation_test;
using brantix::EngineProbe;

TEST (EngineAlone, GivesTheProcessorsOutputBitForBit)
{
    // Even seeds play and odd ones stand still, so both transport states are checked.
    for (const int seed : { 1, 2, 3, 4 })
    {
        MainAudioProcessor p;
        juce::Random random (seed);
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        // The same LFO seed, 11, goes to the engine below, so random shapes walk alike on both
        // sides.
        EngineProbe::seedLfos (EngineProbe::engine (p), 11u);
        Rig rig (p);
        rig.head.playing = seed % 2 == 0;
        rig.head.ppq = 7.25;

        brantix::Engine engine;
        brantix::ParameterStore settings { engine };
        EngineProbe::seedLfos (engine, 11u);
        // Converts the processor's held parameter values to engine units in one change, so the
        // engine starts from the values the processor holds.
        settings.change ([&p] (brantix::EngineParameters& e)
                         { e = brantix::toEngineUnits (p, [] (const juce::AudioParameterFloatBrantix& q) { return q.get(); }); });

        std::vector<float> input (30000);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.6f * std::sin (0.013f * (float) i) + 0.2f * random.nextFloat();

        brantix::TransportReport head;
        head.answered = true;
        head.playing = rig.head.playing;
        head.ppq = rig.head.ppq;
        // Blocks of 441 frames: 30000 frames give 68 full blocks and a last one of 12.
        const auto fromProcessor = rig.run ((int) input.size(), 441, 0.0f, &input);

        // Processed in place, from copies of the input.
        std::vector<float> left (input), right (input);
        for (size_t done = 0; done < input.size(); done += 441)
        {
            const int n = (int) std::min<size_t> (441, input.size() - done);
            engine.process (left.data() + done, right.data() + done, n, { head, Rig::rate, 1 });
            // Advances the position as Rig::run does, only while playing, so both sides see the
            // same ppq in each block.
            if (head.playing)
                head.ppq += n * head.bpm / 60.0 / Rig::rate;
        }
        // Float vectors compare exactly, so any rounding difference fails.
        EXPECT_EQ (left, fromProcessor) << "seed " << seed;
    }
}
} // namespace
