// The product processor's own answers that a host cannot observe directly.

#include "shell/MainAudioProcessor.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

namespace
{

using Set = juce::AudioChannelSet;

// One input set, one output set, and whether the processor must accept that pair.
struct LayoutCase
{
    Set in, out;
    bool accepted;
};

class BusLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Each case builds a layout of one input bus and one output bus.
TEST_P (BusLayouts, OnlyMatchingMonoOrStereo)
{
    const auto c = GetParam();
    MainAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);
    EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted);
}

INSTANTIATE_TEST_SUITE_P (Table, BusLayouts,
                          ::testing::Values (LayoutCase { Set::mono(), Set::mono(), true },
                                             LayoutCase { Set::stereo(), Set::stereo(), true },
                                             LayoutCase { Set::mono(), Set::stereo(), false },
                                             LayoutCase { Set::stereo(), Set::mono(), false },
                                             LayoutCase { Set::disabled(), Set::stereo(), false },
                                             LayoutCase { Set::create5point1(), Set::create5point1(), false }));

// The engine's flag and frame count are set to false and 1234 before each call, so a true flag and
// a zero count afterwards can only come from that call.
TEST (MainProcessor, ProgramChangesAndPrepareOnlyRequestARefresh)
{
    using brantix::EngineProbe;
    MainAudioProcessor p;
    auto& engine = EngineProbe::engine (p);
    // Program numbers include -1 and 7 as well as 0.
    for (int program : { 0, -1, 7 })
    {
        EngineProbe::setRefreshState (engine, false, 1234);
        p.setCurrentProgram (program);
        EXPECT_TRUE (EngineProbe::refreshRequested (engine));
        EXPECT_EQ (EngineProbe::samplesSinceReset (engine), 0);
    }

    EngineProbe::setRefreshState (engine, false, 1234);
    p.prepareToPlay (44100.0, 64);
    EXPECT_TRUE (EngineProbe::refreshRequested (engine));
    // The prepare also records the host's block size of 64.
    EXPECT_EQ (p.maxBlockSize, 64) << "the oversamplers take the host's longest block";
}

} // namespace
