#include "shell/AudioProcessorBrantix.h"

#include <algorithm>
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
    restartBypassFade();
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
    process (buffer, false);
}

void AudioProcessorBrantix::processBlockBypassed (AudioBuffer<float>& buffer, MidiBuffer&)
{
    process (buffer, true);
}

void AudioProcessorBrantix::process (AudioBuffer<float>& buffer, bool bypassed)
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

    bypassFade.setBypassed (bypassed, getSampleRate());

    const bool atHostRate = oversamplingFactor == 1 || oversampler == nullptr;
    beginBlock (buffer, atHostRate ? n : jmin ((int) std::round ((float) oversamplingFactor * (float) n), maxFramesPerBlock));

    if (bypassFade.wetOnly())
    {
        processRange (buffer, 0, n, ins, outs);
        return;
    }

    // The engine runs on while bypassed; its output is blended with the input.
    // (With oversampling the input is not delayed by the oversampler's latency.)
    const int kept = jmin (numChannels, maxDryChannels);
    for (int start = 0; start < n; start += dryChunk)
    {
        const int frames = jmin (dryChunk, n - start);
        const float* dryChannels[maxDryChannels] {};
        float* wetChannels[maxDryChannels] {};
        for (int ch = 0; ch < kept; ++ch)
        {
            std::copy_n (buffer.getReadPointer (ch, start), frames, dry[ch]);
            dryChannels[ch] = dry[ch];
            wetChannels[ch] = buffer.getWritePointer (ch, start);
        }
        processRange (buffer, start, frames, ins, outs);
        bypassFade.blend (wetChannels, dryChannels, kept, frames);
    }
}

void AudioProcessorBrantix::processRange (AudioBuffer<float>& buffer, int start, int numFrames, int ins, int outs)
{
    const int numChannels = buffer.getNumChannels();

    // At the host rate the frames are processed in place, however many.
    if (oversamplingFactor == 1 || oversampler == nullptr)
    {
        if (start == 0)
        {
            processFrames (buffer.getArrayOfWritePointers(), numFrames, ins, outs);
            return;
        }
        float* channels[64] {};
        const int num = jmin (numChannels, 64);
        for (int ch = 0; ch < num; ++ch)
            channels[ch] = buffer.getWritePointer (ch, start);
        processFrames (channels, numFrames, jmin (ins, num), jmin (outs, num));
        return;
    }

    // The oversampler is prepared for maxBlockSize input samples at a time.
    dsp::AudioBlock<float> block (buffer);
    const int chunk = (int) jmax ((int64) 1, maxBlockSize);
    const int end = start + numFrames;

    for (int from = start; from < end; from += chunk)
    {
        auto sub = block.getSubBlock ((size_t) from, (size_t) jmin (chunk, end - from));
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
