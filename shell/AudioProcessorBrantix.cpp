#include "shell/AudioProcessorBrantix.h"

#include <cmath>

namespace juce
{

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

} // namespace juce
