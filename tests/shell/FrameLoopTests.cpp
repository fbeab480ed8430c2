// The processor base's block handling: what it hands the engine of each block
// the host gives it, and how it fades the host's bypass, observed through a
// probe.

#include "shell/AudioProcessorBrantix.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Records what the base class hands it: frames per beginBlock, each processFrames call, and how
// many refreshes were requested. Its engine adds 1.0 to every frame of each output channel, so a
// zeroed buffer shows afterwards which frames reached the engine and at what weight.
class ProbeProcessor final : public juce::AudioProcessorBrantix
{
public:
    // Both buses are enabled stereo by default; the mono tests change the layout with
    // setBusesLayout before processing.
    ProbeProcessor()
        : AudioProcessorBrantix (BusesProperties()
                                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    // One processFrames call as the base made it; operator== lets EXPECT_EQ compare whole vectors
    // of runs.
    struct Run
    {
        int frames, ins, outs;
        bool operator== (const Run& other) const { return frames == other.frames && ins == other.ins && outs == other.outs; }
    };

    // One entry per block; oversampled, each entry is the factor times the host's frames.
    std::vector<int> beginBlockFrames;
    std::vector<Run> runs;
    int refreshRequests = 0;

    void beginBlock (juce::AudioBuffer<float>&, int framesToProcess) override
    {
        beginBlockFrames.push_back (framesToProcess);
    }

    // Only channels below outs are touched, so a wider buffer keeps its extra channels as they
    // were.
    void processFrames (float* const* channels, int numFrames, int ins, int outs) override
    {
        runs.push_back ({ numFrames, ins, outs });
        for (int ch = 0; ch < outs; ++ch)
            for (int i = 0; i < numFrames; ++i)
                channels[ch][i] += 1.0f;
    }

    // Counts instead of refreshing, so a test can tell exactly how often the base asked.
    void requestRefresh() noexcept override { ++refreshRequests; }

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
};

// A single prepare on a fresh processor must give exactly one request, not zero or several.
TEST (BlockHandling, PrepareToPlayRequestsARefresh)
{
    ProbeProcessor p;
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.refreshRequests, 1);
}

// Hosts may hand over blocks of any length; the longest must not be cut short.
TEST (BlockHandling, BlocksOfAnyLengthGoToTheEngineWhole)
{
    // 0 checks that an empty block still reaches the engine once, and 600000 is far longer than
    // any prepared size; no prepare is made here at all.
    for (const int n : { 0, 1, 600000 })
    {
        ProbeProcessor p;
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        // Each length gives exactly one beginBlock and one run at the host rate, with no
        // splitting.
        EXPECT_EQ (p.beginBlockFrames, (std::vector<int> { n }));
        EXPECT_EQ (p.runs, (std::vector<ProbeProcessor::Run> { { n, 2, 2 } }));
        if (n > 0)
        {
            // Reading the last frame of channel 1 checks both that the second channel ran and that
            // the run reached the block's end; an empty block has no frame to read.
            EXPECT_EQ (buffer.getSample (1, n - 1), 1.0f) << "the right channel is written to the end";
        }
    }
}

TEST (BlockHandling, AMonoLayoutRunsOneChannel)
{
    ProbeProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    // ASSERT, so a refused layout stops the test instead of running the stereo probe.
    ASSERT_TRUE (p.setBusesLayout ({ { mono }, { mono } }));

    juce::AudioBuffer<float> buffer (1, 4);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // ins and outs follow the layout: 1 each.
    EXPECT_EQ (p.runs, (std::vector<ProbeProcessor::Run> { { 4, 1, 1 } }));
}

// The host's bypass, through the probe: its engine adds 1 to silence, so
// the output of a block of silence is the weight of the processed signal.
std::vector<float> weights (ProbeProcessor& p, int frames, bool bypassed)
{
    // Starts from silence, so each sample is just the engine's 1.0 times the weight the base gave
    // it.
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    juce::MidiBuffer midi;
    if (bypassed)
        p.processBlockBypassed (buffer, midi);
    else
        p.processBlock (buffer, midi);
    // Both channels must carry the same fade; frames must be at least 1, since frames - 1 is read.
    EXPECT_EQ (buffer.getSample (0, frames - 1), buffer.getSample (1, frames - 1));
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + frames };
}

TEST (BypassFade, FadesOverTenMillisecondsWhileTheEngineRunsOn)
{
    ProbeProcessor p;
    // The rate is set before the prepare so the fade is sized for 48 kHz: 10 ms is 480 frames.
    p.setRateAndBufferSizeDetails (48000.0, 1000);
    p.prepareToPlay (48000.0, 1000);
    EXPECT_EQ (weights (p, 100, false), std::vector<float> (100, 1.0f));

    // The host bypasses now, so the base fades out over the first 480 frames of this block.
    const auto fade = weights (p, 1000, true);
    EXPECT_GT (fade[0], 0.99f);
    for (size_t i = 1; i < 480; ++i)
        ASSERT_TRUE (fade[i] < fade[i - 1] && fade[i - 1] - fade[i] < 1.5f / 480.0f * 1.01f) << "frame " << i;
    // Frames 479 to 999, 521 of them, must be exactly 0.
    EXPECT_EQ (std::vector<float> (fade.begin() + 479, fade.end()), std::vector<float> (521, 0.0f)) << "the input alone";
    int ran = 0;
    for (const auto& run : p.runs)
        ran += run.frames;
    // 100 plus 1000 frames: the bypassed block went through the engine too.
    EXPECT_EQ (ran, 1100) << "the engine runs while bypassed";
}

TEST (BypassFade, TurnsRoundWhereItStandsAndKeepsItsShareAcrossARateChange)
{
    ProbeProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 1000);
    p.prepareToPlay (48000.0, 1000);
    // An unbypassed block first, so the following bypass fades instead of taking effect at once.
    weights (p, 10, false);
    // 240 frames at 48 kHz is half of the 480-frame fade, so the weight ends near 0.5.
    const auto out = weights (p, 240, true);  // half way
    EXPECT_NEAR (out.back(), 0.5f, 0.01f);

    // The rate doubles without a prepare: 10 ms is now 960 frames, and the remaining half takes
    // 480 of them, ending at frame 479.
    p.setRateAndBufferSizeDetails (96000.0, 1000);
    const auto back = weights (p, 1000, false);
    EXPECT_NEAR (back[0], out.back(), 0.01f) << "no jump";
    EXPECT_LT (back[478], 1.0f);
    EXPECT_EQ (back[479], 1.0f) << "the other half of a 10 ms fade at the new rate";
}

TEST (BypassFade, AfterAPrepareTheFirstBlockTakesTheHostsStateAtOnce)
{
    ProbeProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    // The first block after a prepare is bypassed: all zero, with no fade down from 1.
    EXPECT_EQ (weights (p, 512, true), std::vector<float> (512, 0.0f));
    weights (p, 100, false);  // fading in again
    // A second prepare drops the fade-in begun just before, so the next bypassed block is silent
    // at once.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (weights (p, 512, true), std::vector<float> (512, 0.0f));
}

// Oversampled, a block reaches the engine as the factor times its frames, in
// runs of at most the prepared block size times the factor.
TEST (BlockHandling, AnOversampledBlockRunsInPreparedChunks)
{
    struct Case
    {
        int factor, prepared, frames;
        std::vector<int> runs;
    };
    // For 4x at 512 prepared, 1000 frames become 4000 at the top rate, cut at 4 x 512 = 2048 into
    // 2048 and 1952; for 8x at 100, 250 frames become 2000, cut at 800.
    for (const auto& c : { Case { 2, 512, 512, { 1024 } }, Case { 4, 512, 1000, { 2048, 1952 } },
                           Case { 8, 100, 250, { 800, 800, 400 } } })
    {
        ProbeProcessor p;
        // The factor is chosen before the prepare.
        p.setOversampling (c.factor);
        p.prepareToPlay (48000.0, c.prepared);
        juce::AudioBuffer<float> buffer (2, c.frames);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        EXPECT_EQ (p.beginBlockFrames, (std::vector<int> { c.factor * c.frames }));
        std::vector<int> frames;
        for (const auto& run : p.runs)
            frames.push_back (run.frames);
        EXPECT_EQ (frames, c.runs) << c.factor << "x";
        // Two requests per case: one from the prepare, one from the change of rate the factor
        // brings.
        EXPECT_EQ (p.refreshRequests, 2) << "the prepare, and the switch of rate";
    }
}

TEST (BlockHandling, AMonoLayoutIsOversampledOnOneChannel)
{
    ProbeProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout ({ { mono }, { mono } }));
    p.setOversampling (2);
    p.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // 64 frames at 2x make 128 on one channel in and out.
    EXPECT_EQ (p.runs, (std::vector<ProbeProcessor::Run> { { 128, 1, 1 } }));
}

// A buffer of another width than the one prepared for cannot go through the
// oversamplers without touching memory they do not have: it runs at the host rate.
TEST (BlockHandling, ABufferWiderThanPreparedRunsAtTheHostRate)
{
    ProbeProcessor p;
    p.setOversampling (4);
    p.prepareToPlay (48000.0, 64);
    // Three channels against a prepare for the stereo buses.
    juce::AudioBuffer<float> buffer (3, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // beginBlock gets the host's 64 frames, not 4 x 64 = 256, and the factor then reads 1.
    EXPECT_EQ (p.beginBlockFrames, (std::vector<int> { 64 }));
    EXPECT_EQ (p.oversamplingFactor, 1);
}

} // namespace
