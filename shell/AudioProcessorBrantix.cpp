/*
 * Runs each host block through the engine, either at the host rate or at 2x, 4x or 8x through a
 * prepared oversampler, and fades between processed and unprocessed sound when the host bypasses.
 * process first takes up any requested factor and clears outputs that have no input. It then hands
 * the block to processRange whole, or a dryChunk at a time while a bypass fade needs the delayed
 * input blended back in. processRange calls processFrames in place, or on the oversampler's
 * upsampled copy one maxBlockSize chunk at a time. The chosen factor lives both in the settings
 * map under settingsLock and in an atomic the audio thread reads once per block.
 */
#include "shell/AudioProcessorBrantix.h"

#include <algorithm>
#include <cmath>

namespace juce
{

AudioProcessorBrantix::AudioProcessorBrantix (const BusesProperties& buses)
    : AudioProcessor (buses)
{
    // Built here with the default maxBlockSize of 512, so a block that arrives before
    // prepareToPlay still finds an oversampler for every factor.
    buildOversamplers (jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()), maxBlockSize);
}

AudioProcessorBrantix::~AudioProcessorBrantix() = default;

void AudioProcessorBrantix::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    // The host does not process while it prepares: the oversamplers are ours to rebuild.
    buildOversamplers (jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                       jmax (1, maximumExpectedSamplesPerBlock));
    dryDelay.clear();
    restartBypassFade();
    requestRefresh();
}

void AudioProcessorBrantix::buildOversamplers (int numChannels, int64 longestBlock)
{
    // The running factor falls back to 1, so the next block sees any requested factor above 1 as a
    // switch and resets the freshly built oversampler before using it.
    oversamplingFactor = 1;
    maxBlockSize = longestBlock;
    oversamplerChannels = jmax (1, numChannels);

    int stages = 1;
    for (auto& oversampler : oversamplers)
    {
        // Stages 1, 2 and 3 give the 2x, 4x and 8x oversamplers, in the order oversamplerIndex
        // expects.
        oversampler = std::make_unique<brantix::HalfBandOversampler> (stages++);
        oversampler->prepare (oversamplerChannels, (int) maxBlockSize);
    }

    for (size_t i = 0; i < oversamplers.size(); ++i)
        oversamplingLatency[i] = oversamplers[i]->latency();
}

size_t AudioProcessorBrantix::oversamplerIndex (int factor) noexcept
{
    // Any factor but 2 or 4, 1 included, maps to index 2; callers pass only checked factors above
    // 1.
    return factor == 2 ? 0 : factor == 4 ? 1 : 2;
}

bool AudioProcessorBrantix::isOversamplingFactor (int factor) noexcept
{
    return std::find (std::begin (oversamplingFactors), std::end (oversamplingFactors), factor)
        != std::end (oversamplingFactors);
}

int AudioProcessorBrantix::oversamplingFromText (const String& text)
{
    for (const int factor : oversamplingFactors)
        if (text == String (factor))
            return factor;
    // The match is on exact text, so "3", "08" or " 4" all give 1.
    return 1;
}

int AudioProcessorBrantix::latencyForOversampling (int factor) const noexcept
{
    return isOversamplingFactor (factor) && factor > 1 ? oversamplingLatency[oversamplerIndex (factor)] : 0;
}

void AudioProcessorBrantix::setOversampling (int factor)
{
    if (! isOversamplingFactor (factor))
        return;

    setSetting (oversamplingAttribute, String (factor));
    requestedOversampling.store (factor);
    setLatencySamples (latencyForOversampling (factor));
}

void AudioProcessorBrantix::applyOversamplingSetting()
{
    int factor = 1;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        if (const auto found = settingsAttributes.find (oversamplingAttribute); found != settingsAttributes.end())
        {
            factor = oversamplingFromText (found->second);
            // A value that does not read back as itself is dropped: "3" gives factor 1 and is
            // erased, so the next save no longer carries it.
            if (found->second != String (factor))
                settingsAttributes.erase (found);
        }
    }
    requestedOversampling.store (factor);
    setLatencySamples (latencyForOversampling (factor));
}

void AudioProcessorBrantix::followOversamplingRequest (int numChannels) noexcept
{
    // A buffer of another width than the oversamplers were prepared for runs at the host rate.
    const int wanted = numChannels == oversamplerChannels ? requestedOversampling.load() : 1;
    if (wanted == oversamplingFactor)
        return;

    oversamplingFactor = wanted;
    // Only a switch resets the oversampler being taken up; staying at one factor never resets it.
    if (wanted > 1)
        oversamplers[oversamplerIndex (wanted)]->reset();
    // The engine designs its filters for the new rate before the next frame.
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

    followOversamplingRequest (numChannels);

    // Output channels past the inputs are cleared here, before the engine writes into the buffer.
    for (int ch = ins; ch < outs && ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    if (numChannels == 0)
        return;

    bypassFade.setBypassed (bypassed, getSampleRate());
    dryDelay.setDelay (latencyForOversampling (oversamplingFactor));
    // The engine is told the oversampled count, e.g. 4096 frames for 512 host samples at 8x,
    // capped at maxFramesPerBlock.
    beginBlock (buffer, oversamplingFactor == 1 ? n
                                                : jmin ((int) std::round ((float) oversamplingFactor * (float) n),
                                                        maxFramesPerBlock));

    const int kept = jmin (numChannels, brantix::DryDelay::maxChannels);
    if (bypassFade.wetOnly())
    {
        // The delayed input must be at hand when a fade starts.
        if (dryDelay.currentDelay() > 0)
            dryDelay.push (buffer.getArrayOfReadPointers(), kept, n);
        processRange (buffer, 0, n, ins, outs);
        return;
    }

    // The engine runs on while bypassed; its output is blended with the input.
    for (int start = 0; start < n; start += dryChunk)
    {
        const int frames = jmin (dryChunk, n - start);
        const float* input[brantix::DryDelay::maxChannels] {};
        float* dryChannels[brantix::DryDelay::maxChannels] {};
        float* wetChannels[brantix::DryDelay::maxChannels] {};
        for (int ch = 0; ch < kept; ++ch)
        {
            input[ch] = buffer.getReadPointer (ch, start);
            dryChannels[ch] = dry[ch];
            wetChannels[ch] = buffer.getWritePointer (ch, start);
        }
        // The input is copied out before processRange overwrites the buffer in place; the delay
        // lines it up with the oversampled output.
        dryDelay.push (input, kept, frames, dryChannels);
        processRange (buffer, start, frames, ins, outs);
        // Only the first kept channels are blended; any beyond DryDelay::maxChannels stay
        // processed alone.
        bypassFade.blend (wetChannels, dryChannels, kept, frames);
    }
}

void AudioProcessorBrantix::processRange (AudioBuffer<float>& buffer, int start, int numFrames, int ins, int outs)
{
    // At the host rate a whole block is processed in place, however many
    // channels and frames it has.
    if (oversamplingFactor == 1 && start == 0)
    {
        processFrames (buffer.getArrayOfWritePointers(), numFrames, ins, outs);
        return;
    }

    float* channels[64] {};
    // On the chunked and oversampled paths only the first 64 channels take part.
    const int numUsed = jmin (buffer.getNumChannels(), 64);
    if (oversamplingFactor == 1)
    {
        for (int ch = 0; ch < numUsed; ++ch)
            channels[ch] = buffer.getWritePointer (ch, start);
        processFrames (channels, numFrames, jmin (ins, numUsed), jmin (outs, numUsed));
        return;
    }

    auto& oversampler = *oversamplers[oversamplerIndex (oversamplingFactor)];

    // The oversampler is prepared for maxBlockSize input samples at a time.
    const int chunk = (int) jmax ((int64) 1, maxBlockSize);
    const int end = start + numFrames;
    for (int from = start; from < end; from += chunk)
    {
        const int frames = jmin (chunk, end - from);
        for (int ch = 0; ch < numUsed; ++ch)
            channels[ch] = buffer.getWritePointer (ch, from);
        auto* up = oversampler.up (channels, numUsed, frames);
        processFrames (up, oversamplingFactor * frames, jmin (ins, numUsed), jmin (outs, numUsed));
        // down writes the result back over the same host-rate channel pointers, so the buffer ends
        // up processed in place.
        oversampler.down (channels, numUsed, frames);
    }
}

} // namespace juce
