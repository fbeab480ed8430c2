/*
 * Builds a chain of 2x stages from half-band filters and runs it both ways around the caller's
 * processing. up() feeds each stage from the one before and splits each filter into a branch of
 * its even taps plus one centre tap. It then delays the top-rate block so the latency is whole
 * host frames. The caller works in place on the returned buffers, which are the last stage's
 * output. down() reads those buffers, walks the stages backwards and reuses each earlier stage's
 * output buffer for its result.
 */
#include "shell/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstring>

namespace brantix
{

namespace
{
struct Design
{
    std::vector<float> h;  // the whole half-band filter, 2c + 1 taps
    int centre() const noexcept { return (int) h.size() / 2; }
};

// The framework's oversampler at its highest quality: stage n's transition
// widths and stopband levels.
Design design (int n, bool up)
{
    // Stage 0, at the lowest rates, gets half the transition width. Each later stage relaxes the
    // stopband by 10 dB, so upsampling at stage 2 asks for -70 dB.
    const float width = (up ? 0.10f : 0.12f) * (n == 0 ? 0.5f : 1.0f);
    const float stopband = (up ? -90.0f : -75.0f) + 10.0f * (float) n;
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (width, stopband);
    const auto* raw = coefficients->getRawCoefficients();
    Design d;
    d.h.assign (raw, raw + coefficients->getFilterOrder() + 1);
    // The polyphase split below relies on the centre sitting at an odd index:
    // the even taps are then all the non-zero ones but the centre.
    jassert (d.centre() % 2 == 1);
    return d;
}

// Even-indexed taps times `gain`: the branch that carries all but the centre.
std::vector<float> evenTaps (const Design& d, float gain)
{
    std::vector<float> taps;
    // Takes indices 0, 2, ..., 2c, which is c + 1 taps. They are symmetric like the whole filter,
    // since index t mirrors to 2c - t, which is also even.
    for (size_t t = 0; t < d.h.size(); t += 2)
        taps.push_back (gain * d.h[t]);
    return taps;
}

void resizeEach (std::vector<std::vector<float>>& lines, int channels, int size)
{
    lines.assign ((size_t) channels, std::vector<float> ((size_t) size, 0.0f));
}

// Keeps the last `history` samples of a line that holds history + n samples.
void keepHistory (std::vector<float>& line, int history, int n) noexcept
{
    // The last `history` samples sit at [n, n + history). memmove is needed because the two ranges
    // overlap whenever n < history.
    std::memmove (line.data(), line.data() + n, (size_t) history * sizeof (float));
}
} // namespace

HalfBandOversampler::HalfBandOversampler (int numStages)
{
    // The chain's delay in top-rate samples: each stage delays by the centres
    // of its two filters at its higher rate.
    const int top = 1 << numStages;
    int delayAtTop = 0;
    for (int n = 0; n < numStages; ++n)
    {
        const auto upDesign = design (n, true);
        const auto downDesign = design (n, false);
        Stage s;
        s.upEven.taps = evenTaps (upDesign, 2.0f);  // zero stuffing halves the level
        s.upCentre = 2.0f * upDesign.h[(size_t) upDesign.centre()];
        // After zero stuffing, odd output 2i + 1 meets only the centre tap h[c], at input i - (c -
        // 1) / 2. With c = 11, that reads five low-rate samples back.
        s.upCentreDelay = (upDesign.centre() - 1) / 2;
        s.downEven.taps = evenTaps (downDesign, 1.0f);
        s.downCentre = downDesign.h[(size_t) downDesign.centre()];
        // Even output 2i meets the centre tap at high-rate sample 2i - c, which is odd sample i -
        // (c + 1) / 2 of the block.
        s.downCentreDelay = (downDesign.centre() + 1) / 2;
        stages.push_back (std::move (s));
        // One sample at stage n's higher rate spans top >> (n + 1) top-rate samples. With three
        // stages, that is 4 for stage 0 and 1 for stage 2.
        delayAtTop += (upDesign.centre() + downDesign.centre()) * (top >> (n + 1));
    }
    latencyFrames = (delayAtTop + top - 1) / top;
    // Rounds up to whole host frames and makes up the rest at the top rate. For example, top = 4
    // and delayAtTop = 50 give latency 13 and topDelay 2, always below top.
    topDelay = latencyFrames * top - delayAtTop;
}

void HalfBandOversampler::prepare (int maxChannels, int maxFrames)
{
    preparedChannels = std::max (1, maxChannels);
    preparedFrames = std::max (1, maxFrames);
    int low = preparedFrames;
    for (auto& s : stages)
    {
        resizeEach (s.upLine, preparedChannels, s.upEven.length() - 1 + low);
        resizeEach (s.downEvenLine, preparedChannels, s.downEven.length() - 1 + low);
        resizeEach (s.downOddLine, preparedChannels, s.downCentreDelay + low);
        resizeEach (s.output, preparedChannels, 2 * low);
        low *= 2;
    }
    resizeEach (delayLine, preparedChannels, std::max (1, topDelay));
    // After the loop, low is the top-rate frame count, the most that either the up branch's output
    // or the top-up copy puts here.
    scratch.assign ((size_t) low, 0.0f);
    topChannels.assign ((size_t) preparedChannels, nullptr);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& s : stages)
        for (auto* lines : { &s.upLine, &s.downEvenLine, &s.downOddLine, &s.output })
            for (auto& line : *lines)
                std::fill (line.begin(), line.end(), 0.0f);
    for (auto& line : delayLine)
        std::fill (line.begin(), line.end(), 0.0f);
}

void HalfBandOversampler::runBranch (const Branch& branch, const float* in, float* out, int n) noexcept
{
    // Symmetric taps: each pair of samples shares one multiplication. The
    // loop over the block is innermost, over contiguous samples.
    const int length = branch.length();
    const int pairs = length / 2;
    const float* taps = branch.taps.data();
    // Accumulates, so out starts at zero. Reads reach back to in[-(length - 1)], which each line's
    // history provides.
    std::fill (out, out + n, 0.0f);
    // Four pairs per pass over the block: a quarter of the output traffic.
    int j = 0;
    for (; j + 4 <= pairs; j += 4)
    {
        const float g0 = taps[j], g1 = taps[j + 1], g2 = taps[j + 2], g3 = taps[j + 3];
        const float* __restrict a = in - j;
        // Taps j and length - 1 - j are equal, so a and b walk the two ends of the window towards
        // each other. The g1 to g3 terms step a back and b forward by the same amount.
        const float* __restrict b = in - (length - 1 - j);
        float* __restrict o = out;
        for (int i = 0; i < n; ++i)
            o[i] += g0 * (a[i] + b[i]) + g1 * (a[i - 1] + b[i + 1]) + g2 * (a[i - 2] + b[i + 2])
                  + g3 * (a[i - 3] + b[i + 3]);
    }
    for (; j < pairs; ++j)
    {
        const float g = taps[j];
        const float* __restrict a = in - j;
        const float* __restrict b = in - (length - 1 - j);
        float* __restrict o = out;
        for (int i = 0; i < n; ++i)
            o[i] += g * (a[i] + b[i]);
    }
    if (length % 2 == 1)
    {
        const float g = taps[length / 2];
        const float* a = in - length / 2;
        for (int i = 0; i < n; ++i)
            out[i] += g * a[i];
    }
}

float* const* HalfBandOversampler::up (const float* const* input, int numChannels, int numFrames) noexcept
{
    numChannels = std::min (numChannels, preparedChannels);
    numFrames = std::min (numFrames, preparedFrames);
    int n = numFrames;
    for (size_t k = 0; k < stages.size(); ++k)
    {
        auto& s = stages[k];
        const int history = s.upEven.length() - 1;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& line = s.upLine[(size_t) ch];
            // Stage k reads the previous stage's higher-rate output, which is this stage's lower
            // rate.
            const float* source = k == 0 ? input[ch] : stages[k - 1].output[(size_t) ch].data();
            std::copy (source, source + n, line.data() + history);

            const float* in = line.data() + history;
            runBranch (s.upEven, in, scratch.data(), n);
            float* out = s.output[(size_t) ch].data();
            for (int i = 0; i < n; ++i)
            {
                out[2 * i] = scratch[(size_t) i];
                out[2 * i + 1] = s.upCentre * in[i - s.upCentreDelay];
            }
            keepHistory (line, history, n);
        }
        n *= 2;
    }

    // The whole-sample top-up, at the top rate.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* top = stages.back().output[(size_t) ch].data();
        // With any block, n is at least top and so above topDelay. The block is saved in scratch,
        // the stored tail is written first, then the shifted block, and its last topDelay samples
        // are kept for the next call.
        if (topDelay > 0 && n > 0)
        {
            auto& line = delayLine[(size_t) ch];
            std::copy (top, top + n, scratch.data());
            std::copy (line.begin(), line.begin() + topDelay, top);
            std::copy (scratch.data(), scratch.data() + n - topDelay, top + topDelay);
            std::copy (scratch.data() + n - topDelay, scratch.data() + n, line.begin());
        }
        topChannels[(size_t) ch] = top;
    }
    return topChannels.data();
}

void HalfBandOversampler::down (float* const* output, int numChannels, int numFrames) noexcept
{
    numChannels = std::min (numChannels, preparedChannels);
    numFrames = std::min (numFrames, preparedFrames);
    // Expects the numFrames of the up() call it follows, whose buffers it reads. With 3 stages and
    // 64 frames it starts at 256.
    int n = numFrames << (int) (stages.size() - 1);  // low-rate frames of the last stage
    for (size_t k = stages.size(); k-- > 0;)
    {
        auto& s = stages[k];
        const int history = s.downEven.length() - 1;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* v = s.output[(size_t) ch].data();
            auto& even = s.downEvenLine[(size_t) ch];
            auto& odd = s.downOddLine[(size_t) ch];
            for (int i = 0; i < n; ++i)
            {
                even[(size_t) (history + i)] = v[2 * i];
                // Deinterleaves the higher-rate signal. Even samples feed the tap branch; odd ones
                // wait downCentreDelay samples for the centre tap.
                odd[(size_t) (s.downCentreDelay + i)] = v[2 * i + 1];
            }

            // The earlier stage's up() result has already been consumed, so its buffer takes this
            // stage's lower-rate output and feeds the next iteration.
            float* out = k == 0 ? output[ch] : stages[k - 1].output[(size_t) ch].data();
            runBranch (s.downEven, even.data() + history, out, n);
            for (int i = 0; i < n; ++i)
                out[i] += s.downCentre * odd[(size_t) i];
            keepHistory (even, history, n);
            keepHistory (odd, s.downCentreDelay, n);
        }
        n /= 2;
    }
}

} // namespace brantix
