// The audio thread never allocates: this executable counts, with the
// counting allocator, every allocation made on the current thread while a
// block is being processed.

#include "CountingAllocator.h"
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace driver_test;

// A host that reports a playing transport.
struct PlayingHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (128.0);
        info.setPpqPosition (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
        return info;
    }

    double ppq = 0.0;
};

using counting_allocator::Counts;

// Processes one block with counting on.
Counts processCounted (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    return counting_allocator::during ([&] { p.processBlock (buffer, midi); });
}

TEST (AudioThread, CountingAllocatorSeesAllocations)
{
    const auto counts = counting_allocator::during ([] {
        auto* p = new int (3);
        delete p;
        std::vector<float> v (100);
    });
    EXPECT_EQ (counts.allocations, 2);
    EXPECT_EQ (counts.releases, 2);
    EXPECT_EQ (counts.largest, 100 * sizeof (float));
}

// Every filter type and slope, glides, resonance, automation between blocks,
// a playing host, odd and empty blocks.
TEST (AudioThread, ProcessingNeverAllocates)
{
    MainAudioProcessor p;
    PlayingHost host;
    p.setPlayHead (&host);
    prepare (p, 48000.0, 4096);

    juce::AudioBuffer<float> buffer (2, 4096);
    const auto signal = noise (4096, 9);
    long blocks = 0;
    Counts total;

    for (int filterType : { 0, 1, 2 })
        for (int slope = 0; slope < 10; ++slope)
            for (float reso : { 0.0f, 0.6f, 1.0f })
            {
                hostWrite (*p.filtMode, choice (filterType));
                hostWrite (*p.hpMode, choice (slope));
                hostWrite (*p.lpMode, choice (9 - slope));
                hostWrite (*p.hpReso, reso);
                hostWrite (*p.lpReso, 1.0f - reso);
                hostWrite (*p.hpFreq, 0.1f * (float) slope);
                hostWrite (*p.lpFreq, 1.0f - 0.05f * (float) slope);
                p.requestRefresh();

                for (int frames : { 4096, 1, 0, 333 })
                {
                    buffer.setSize (2, frames, false, false, true);
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom (ch, 0, signal.data(), frames);
                    const auto counts = processCounted (p, buffer);
                    total.allocations += counts.allocations;
                    total.releases += counts.releases;
                    host.ppq += frames / 48000.0 * 128.0 / 60.0;
                    ++blocks;
                }
            }

    EXPECT_EQ (total.allocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (total.releases, 0) << "over " << blocks << " blocks";
}

// The factor changes between blocks (the editor, a state load) while audio
// runs: the audio thread takes up the prepared oversampler without allocating.
TEST (AudioThread, SwitchingTheOversamplingNeverAllocates)
{
    MainAudioProcessor p;
    prepare (p, 44100.0, 1024);
    hostWrite (*p.filtMode, choice (1));
    hostWrite (*p.lpMode, choice (4));
    hostWrite (*p.lpReso, 1.0f);

    juce::AudioBuffer<float> buffer (2, 1024);
    const auto signal = noise (1024, 3);
    Counts total;
    long blocks = 0;
    bool fromEditor = true;
    for (const int factor : { 2, 8, 1, 4, 4, 2, 8, 8, 1 })
    {
        // By turns as the editor and as a host's state load choose it.
        if (fromEditor)
        {
            p.setOversampling (factor);
        }
        else
        {
            juce::XmlElement settings ("settings");
            settings.setAttribute (MainAudioProcessor::oversamplingAttribute, factor);
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (settings, state);
            p.setStateInformation (state.getData(), (int) state.getSize());
        }
        fromEditor = ! fromEditor;
        for (int frames : { 1024, 1, 0, 777 })
        {
            buffer.setSize (2, frames, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data(), frames);
            const auto counts = processCounted (p, buffer);
            total.allocations += counts.allocations;
            total.releases += counts.releases;
            ++blocks;
        }
        EXPECT_EQ (p.oversamplingFactor, p.getOversampling());
    }
    EXPECT_EQ (total.allocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (total.releases, 0) << "over " << blocks << " blocks";
}

} // namespace
