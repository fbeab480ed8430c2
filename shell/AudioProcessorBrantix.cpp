#include "shell/AudioProcessorBrantix.h"

#include <cmath>
#include <limits>

namespace juce
{

namespace
{
// A NaN sample (a glitch upstream) is silence, not a jump to a limit.
inline float clampInput (float x, float lo, float hi) noexcept
{
    if (std::isnan (x))
        return 0.0f;
    if (x < lo)
        return lo;
    return x > hi ? hi : x;
}
} // namespace

AudioProcessorBrantix::AudioProcessorBrantix (const BusesProperties& buses)
    : AudioProcessor (buses)
{
}

AudioProcessorBrantix::~AudioProcessorBrantix() = default;

void AudioProcessorBrantix::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    maxBlockSize = maximumExpectedSamplesPerBlock;
    requestRefresh();
}

void AudioProcessorBrantix::beginBlock (AudioBuffer<float>&, int) {}

void AudioProcessorBrantix::setSetting (const String& key, const String& value)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    settingsAttributes[key] = value;
}

String AudioProcessorBrantix::getSetting (const String& key)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    const auto found = settingsAttributes.find (key);
    return found != settingsAttributes.end() ? found->second : String();
}

void AudioProcessorBrantix::applyOversamplingFactor (int numChannels)
{
    if ((float) oversamplingFactor == appliedOversamplingFactor)
        return;

    appliedOversamplingFactor = (float) oversamplingFactor;
    oversampler.reset();

    size_t stages = 0;
    for (int f = oversamplingFactor; f > 1; f /= 2)
        ++stages;

    oversampler = std::make_unique<dsp::Oversampling<float>> ((size_t) jmax (1, numChannels), stages,
                                                              dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                              true, false);
    oversampler->initProcessing ((size_t) maxBlockSize);
    setLatencySamples ((int) oversampler->getLatencyInSamples());
}

void AudioProcessorBrantix::processBlock (AudioBuffer<float>& buffer, MidiBuffer&)
{
    ScopedNoDenormals noDenormals;

    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    applyOversamplingFactor (numChannels);

    for (int ch = ins; ch < outs && ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    if (numChannels == 0)
        return;

    // At the host rate every block is processed in place, however long it is.
    if (oversamplingFactor == 1 || oversampler == nullptr)
    {
        beginBlock (buffer, n);
        processFrames (buffer.getArrayOfWritePointers(), n, ins, outs);
        return;
    }

    const int framesToProcess = jmin ((int) std::round ((float) oversamplingFactor * (float) n), maxFramesPerBlock);
    beginBlock (buffer, framesToProcess);

    // The oversampler is prepared for maxBlockSize input samples at a time.
    dsp::AudioBlock<float> block (buffer);
    const int chunk = (int) jmax ((int64) 1, maxBlockSize);

    for (int start = 0; start < n; start += chunk)
    {
        auto sub = block.getSubBlock ((size_t) start, (size_t) jmin (chunk, n - start));
        auto up = oversampler->processSamplesUp (sub);

        float* channels[64] {};
        const auto numUp = jmin ((int) up.getNumChannels(), 64);
        for (int ch = 0; ch < numUp; ++ch)
            channels[ch] = up.getChannelPointer ((size_t) ch);

        processFrames (channels, (int) up.getNumSamples(), jmin (ins, numUp), jmin (outs, numUp));
        oversampler->processSamplesDown (sub);
    }
}

void AudioProcessorBrantix::processFrames (float* const* channels, int numFrames, int ins, int outs)
{
    float* left = channels[0];
    float* right = outs >= 2 ? channels[1] : nullptr;
    const float* rightIn = ins >= 2 ? channels[1] : nullptr;

    for (int i = 0; i < numFrames; ++i)
    {
        StereoSample input;
        input.left = clampInput (left[i], -30.0f, 20.0f);
        input.right = rightIn != nullptr ? clampInput (rightIn[i], -20.0f, 20.0f) : input.left;

        // A plain load and store, not a locked increment: that alone would
        // cost as much as the rest of an idle frame. Another thread's reset
        // that lands between the two is lost here, but every reset comes with
        // a refresh request, and the refresh below counts from this frame.
        const auto sinceReset = samplesSinceReset.load (std::memory_order_relaxed);
        if (sinceReset < std::numeric_limits<int32>::max())
            samplesSinceReset.store (sinceReset + 1, std::memory_order_relaxed);

        ++samplesSinceRefresh;

        // A request raised between the test and the clear is served by this
        // very refresh, which reads the current parameters.
        const bool requested = refreshRequested.load (std::memory_order_relaxed);
        if (requested || samplesSinceRefresh == 0)
        {
            refreshRequested.store (false, std::memory_order_relaxed);
            if (requested)
                samplesSinceReset.store (1, std::memory_order_relaxed);
            updateEngine();
        }

        const auto output = processStereoSample (input);

        left[i] = output.left;
        if (right != nullptr)
            right[i] = output.right;
    }
}

} // namespace juce
