// The oversampler against the framework's own at its highest quality: the
// same filters, so the same samples, only delayed to whole host samples.

#include "shell/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using Framework = juce::dsp::Oversampling<float>;

// Uniform in [-1, 1) and fixed by the seed, so each run repeats; the loop below gives every block
// and channel its own seed.
std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = uniform (generator);
    return v;
}

// The parameter is the number of half-band stages.
class AgainstTheFramework : public ::testing::TestWithParam<int> {};

// Blocks of changing lengths, so the filters' histories carry across blocks.
TEST_P (AgainstTheFramework, SameSamplesUpAndDownAndAWholeLatency)
{
    const int stages = GetParam();
    // The factor is 2 to the number of stages: 3 stages give 8.
    const int factor = 1 << stages;
    constexpr int maxFrames = 256, channels = 2;

    // Maximum quality, and the latency left as the filters make it, which can be a fraction of a
    // host sample.
    Framework framework (channels, (size_t) stages, Framework::filterHalfBandFIREquiripple, true, false);
    framework.initProcessing (maxFrames);
    brantix::HalfBandOversampler ours (stages);
    ours.prepare (channels, maxFrames);

    const float frameworkLatency = framework.getLatencyInSamples();
    ASSERT_EQ (ours.factor(), factor);
    EXPECT_EQ (ours.latency(), (int) std::ceil (frameworkLatency)) << "whole samples, no more than needed";
    // What the top-up adds at the top rate: the rest of a host sample.
    const int topUp = (int) std::lround (((float) ours.latency() - frameworkLatency) * (float) factor);
    ASSERT_GE (topUp, 0);
    ASSERT_LT (topUp, factor);

    std::vector<float> frameworkUp, oursUp, frameworkDown, oursDown;
    unsigned seed = 1;
    // Lengths from 1 up to the prepared maximum of 256.
    for (const int frames : { 256, 37, 1, 200, 256, 99 })
    {
        const auto left = noise ((size_t) frames, seed++), right = noise ((size_t) frames, seed++);
        const auto top = noise ((size_t) (frames * factor), seed++);

        // Upsampling.
        std::vector<float> a = left, b = right;
        float* framework_in[] { a.data(), b.data() };
        juce::dsp::AudioBlock<float> block (framework_in, channels, (size_t) frames);
        auto frameworkTop = framework.processSamplesUp (block);
        // Ours reads the untouched left and right, while the framework's block wraps the copies a
        // and b.
        const float* ours_in[] { left.data(), right.data() };
        auto* oursTop = ours.up (ours_in, channels, frames);
        frameworkUp.insert (frameworkUp.end(), frameworkTop.getChannelPointer (1),
                            frameworkTop.getChannelPointer (1) + frames * factor);
        oursUp.insert (oursUp.end(), oursTop[1], oursTop[1] + frames * factor);

        // Downsampling the same top-rate signal on both.
        for (int ch = 0; ch < channels; ++ch)
        {
            // The same top-rate noise goes into every channel of both, so both downsample
            // identical input.
            std::copy (top.begin(), top.end(), frameworkTop.getChannelPointer ((size_t) ch));
            std::copy (top.begin(), top.end(), oursTop[ch]);
        }
        // The framework downsamples into a and b through its block, so b holds its right channel,
        // to compare with ours in d.
        framework.processSamplesDown (block);
        std::vector<float> c ((size_t) frames), d ((size_t) frames);
        float* ours_out[] { c.data(), d.data() };
        ours.down (ours_out, channels, frames);
        frameworkDown.insert (frameworkDown.end(), b.begin(), b.end());
        oursDown.insert (oursDown.end(), d.begin(), d.end());
    }

    double upError = 0.0, downError = 0.0, level = 0.0;
    // Ours, shifted by the top-up, is compared with the framework; its last topUp samples have no
    // partner.
    for (size_t i = 0; i + (size_t) topUp < oursUp.size(); ++i)
    {
        upError = std::max (upError, (double) std::abs (oursUp[i + (size_t) topUp] - frameworkUp[i]));
        level = std::max (level, (double) std::abs (frameworkUp[i]));
    }
    for (size_t i = 0; i < oursDown.size(); ++i)
        downError = std::max (downError, (double) std::abs (oursDown[i] - frameworkDown[i]));
    // The upsampled signal must have level, so the error bounds cannot pass on silence.
    EXPECT_GT (level, 0.5);
    EXPECT_LT (upError, 2.0e-6) << "upsampled, " << topUp << " top-rate samples later";
    EXPECT_LT (downError, 2.0e-6);
}

// Factors 2, 4 and 8.
INSTANTIATE_TEST_SUITE_P (Stages, AgainstTheFramework, ::testing::Values (1, 2, 3));

TEST (HalfBandOversampler, AResetForgetsThePast)
{
    // Two stages, so 64 frames become 256 at the top rate.
    brantix::HalfBandOversampler os (2);
    os.prepare (1, 64);
    const auto signal = noise (64, 7);
    const float* in[] { signal.data() };
    const auto upsampled = [&] {
        const auto* top = os.up (in, 1, 64)[0];
        return std::vector<float> (top, top + 256);
    };
    const auto fresh = upsampled();
    // The filter histories still hold the first block, so the same input gives other output.
    EXPECT_NE (upsampled(), fresh) << "the second block hears the first";
    os.reset();
    // After a reset the output matches the first call on the fresh oversampler exactly.
    EXPECT_EQ (upsampled(), fresh);
}

} // namespace
