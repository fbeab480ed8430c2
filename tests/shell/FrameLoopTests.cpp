// The processor base's frame loop: refresh scheduling, input clamps, channel
// routing and block handling, observed through a probe engine.

#include "shell/AudioProcessorBrantix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

class ProbeProcessor final : public juce::AudioProcessorBrantix
{
public:
    ProbeProcessor()
        : AudioProcessorBrantix (BusesProperties()
                                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    struct Refresh
    {
        long frame;             // 1-based count of the frame about to be processed
        int samplesSinceReset;
    };

    std::vector<Refresh> refreshes;
    std::vector<juce::StereoSample> inputs;
    std::vector<int> beginBlockFrames;
    long framesProcessed = 0;
    bool sawFlushToZero = true;

    // A stateful engine: each refresh changes the gain, so any change in when
    // refreshes happen shows in the output.
    float gain = 1.0f;

    void updateEngine() override
    {
        refreshes.push_back ({ framesProcessed + 1, samplesSinceReset.load() });
        gain += 0.25f;
    }

    juce::StereoSample processStereoSample (juce::StereoSample in) override
    {
        ++framesProcessed;
        if (recordInputs)
            inputs.push_back (in);

        volatile float smallest = FLT_MIN;
        volatile float tiny = smallest * 0.5f;  // denormal unless flushed
        if (tiny != 0.0f)
            sawFlushToZero = false;

        return { in.left * gain, in.right * gain + 1.0f };
    }

    void beginBlock (juce::AudioBuffer<float>&, int framesToProcess) override
    {
        beginBlockFrames.push_back (framesToProcess);
    }

    const juce::String getName() const override { return "probe"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    bool recordInputs = false;

    void run (int numChannels, int numFrames, float value = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numFrames);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numFrames);
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }
};

std::vector<long> refreshFrames (const ProbeProcessor& p)
{
    std::vector<long> frames;
    for (const auto& r : p.refreshes)
        frames.push_back (r.frame);
    return frames;
}

TEST (FrameLoop, FirstFrameRefreshesBeforeItIsProcessed)
{
    ProbeProcessor p;
    p.run (2, 3);
    ASSERT_EQ (p.refreshes.size(), 1u);
    EXPECT_EQ (p.refreshes[0].frame, 1);
    EXPECT_EQ (p.refreshes[0].samplesSinceReset, 1);
}

TEST (FrameLoop, PrepareToPlayCausesExactlyOneRefreshBeforeTheNextFrame)
{
    ProbeProcessor p;
    p.run (2, 100);
    p.refreshes.clear();

    p.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (p.refreshRequested.load());
    EXPECT_EQ (p.samplesSinceReset.load(), 0);

    p.run (2, 50);
    ASSERT_EQ (p.refreshes.size(), 1u);
    EXPECT_EQ (p.refreshes[0].frame, 101);
    EXPECT_EQ (p.refreshes[0].samplesSinceReset, 1);
    EXPECT_EQ (p.samplesSinceReset.load(), 50);
}

TEST (FrameLoop, RefreshesPeriodicallyOnAFixedGridWithoutRequests)
{
    ProbeProcessor p;
    for (int i = 0; i < 50; ++i)
        p.run (2, 3900);  // 195,000 frames

    EXPECT_EQ (refreshFrames (p), (std::vector<long> { 1, 65536, 131072 }));
}

TEST (FrameLoop, PeriodicGridIgnoresRequestsInBetween)
{
    ProbeProcessor p;
    p.run (2, 1000);
    p.requestRefresh();
    p.run (2, 69000);

    EXPECT_EQ (refreshFrames (p), (std::vector<long> { 1, 1001, 65536 }));
}

struct ClampCase
{
    float in0, in1;
    float engine0, engine1;
};

class InputClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P (InputClamp, ChannelsHaveTheirOwnLimits)
{
    const auto c = GetParam();
    ProbeProcessor p;
    p.recordInputs = true;

    juce::AudioBuffer<float> buffer (2, 1);
    buffer.setSample (0, 0, c.in0);
    buffer.setSample (1, 0, c.in1);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    ASSERT_EQ (p.inputs.size(), 1u);
    EXPECT_EQ (p.inputs[0].left, c.engine0);
    EXPECT_EQ (p.inputs[0].right, c.engine1);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (Table, InputClamp,
                          ::testing::Values (ClampCase { 0.5f, -0.25f, 0.5f, -0.25f },
                                             ClampCase { -25.0f, -25.0f, -25.0f, -20.0f },
                                             ClampCase { 30.0f, 30.0f, 20.0f, 20.0f },
                                             ClampCase { nan, nan, 0.0f, 0.0f },
                                             ClampCase { nan, -25.0f, 0.0f, -20.0f },
                                             ClampCase { -inf, -inf, -30.0f, -20.0f },
                                             ClampCase { inf, inf, 20.0f, 20.0f },
                                             ClampCase { -30.0f, -20.0f, -30.0f, -20.0f }));

TEST (FrameLoop, MonoInputFeedsBothEngineChannelsAndOnlyLeftIsWritten)
{
    ProbeProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout ({ { mono }, { mono } }));
    p.recordInputs = true;

    juce::AudioBuffer<float> buffer (1, 4);
    for (int i = 0; i < 4; ++i)
        buffer.setSample (0, i, -25.0f + (float) i);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    ASSERT_EQ (p.inputs.size(), 4u);
    for (const auto& in : p.inputs)
        EXPECT_EQ (in.left, in.right);  // the already clamped left value, not the right clamp
    EXPECT_EQ (p.inputs[0].right, -25.0f);
    EXPECT_EQ (buffer.getSample (0, 0), -25.0f * 1.25f);
}

TEST (FrameLoop, EmptyBlockProcessesNothing)
{
    ProbeProcessor p;
    p.run (2, 0);
    EXPECT_EQ (p.beginBlockFrames, (std::vector<int> { 0 }));
    EXPECT_EQ (p.framesProcessed, 0);
    EXPECT_TRUE (p.refreshes.empty());
    EXPECT_TRUE (p.refreshRequested.load());
}

TEST (FrameLoop, DenormalsAreFlushedOnlyInsideTheBlock)
{
    ProbeProcessor p;
    p.run (2, 8);
    EXPECT_TRUE (p.sawFlushToZero);

    volatile float smallest = FLT_MIN;
    volatile float tiny = smallest * 0.5f;
    EXPECT_NE (tiny, 0.0f) << "the caller's floating-point mode must be restored";
}

// Hosts may hand over blocks of any length; the longest must not be cut short.
TEST (FrameLoop, VeryLongBlocksAreProcessedWhole)
{
    ProbeProcessor p;
    const int n = 600000;
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    buffer.setSample (0, n - 1, 1.0f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    EXPECT_EQ (p.framesProcessed, n);
    EXPECT_EQ (p.beginBlockFrames, (std::vector<int> { n }));
    EXPECT_EQ (buffer.getSample (1, n - 1), 1.0f);  // right channel output written to the end
    EXPECT_EQ (refreshFrames (p), (std::vector<long> { 1, 65536, 131072, 196608, 262144, 327680, 393216, 458752, 524288, 589824 }));
}

TEST (FrameLoop, FramesSinceResetSaturates)
{
    ProbeProcessor p;
    p.run (2, 1);
    p.samplesSinceReset.store (std::numeric_limits<juce::int32>::max() - 2);
    p.run (2, 10);
    EXPECT_EQ (p.samplesSinceReset.load(), std::numeric_limits<juce::int32>::max());
}

// The frame counter is not incremented atomically, so another thread's reset
// can be overwritten by the audio thread; the refresh that serves the request
// accompanying every reset starts the count again from the frame it prepares.
TEST (FrameLoop, ARefreshRequestRestartsTheFrameCountEvenWhenTheResetWasLost)
{
    ProbeProcessor p;
    p.run (2, 100);
    p.refreshes.clear();

    p.refreshRequested.store (true);  // as if the reset that came with it was overwritten
    p.run (2, 30);
    ASSERT_EQ (p.refreshes.size(), 1u);
    EXPECT_EQ (p.refreshes[0].samplesSinceReset, 1);
    EXPECT_EQ (p.samplesSinceReset.load(), 30);
}

// The output must not depend on how the host splits the signal into blocks.
TEST (FrameLoop, OutputIsIndependentOfBlockSplitting)
{
    const int total = 140000;
    std::vector<float> signal (total);
    for (int i = 0; i < total; ++i)
        signal[(size_t) i] = std::sin ((float) i * 0.01f) * 2.0f;

    auto render = [&] (auto nextBlockSize)
    {
        ProbeProcessor p;
        std::vector<float> out;
        int pos = 0;
        while (pos < total)
        {
            const int n = std::min (nextBlockSize(), total - pos);
            juce::AudioBuffer<float> buffer (2, n);
            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, signal[(size_t) (pos + i)]);
                buffer.setSample (1, i, -signal[(size_t) (pos + i)]);
            }
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
            {
                out.push_back (buffer.getSample (0, i));
                out.push_back (buffer.getSample (1, i));
            }
            pos += n;
        }
        return std::make_pair (out, refreshFrames (p));
    };

    const auto whole = render ([] { return 1 << 30; });
    const auto small = render ([] { return 64; });
    juce::Random random (1234);
    const auto irregular = render ([&] { return 1 + random.nextInt (3000); });

    EXPECT_EQ (whole.second, (std::vector<long> { 1, 65536, 131072 }));
    EXPECT_EQ (small.first, whole.first);
    EXPECT_EQ (small.second, whole.second);
    EXPECT_EQ (irregular.first, whole.first);
    EXPECT_EQ (irregular.second, whole.second);
}

} // namespace
