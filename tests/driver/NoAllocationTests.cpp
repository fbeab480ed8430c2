// The audio thread never allocates: this executable replaces the global
// allocation functions and counts every call made on the current thread while
// a block is being processed.

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool watching = false;
thread_local long allocations = 0;
thread_local long releases = 0;

void* allocate (std::size_t size)
{
    if (watching)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (watching)
        ++allocations;
    const auto a = (std::size_t) alignment;
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

void release (void* p)
{
    if (watching && p != nullptr)
        ++releases;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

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

struct Counts
{
    long allocations = 0, releases = 0;
};

// Processes one block with counting on.
Counts processCounted (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    allocations = releases = 0;
    watching = true;
    p.processBlock (buffer, midi);
    watching = false;
    return { allocations, releases };
}

TEST (AudioThread, CountingAllocatorSeesAllocations)
{
    watching = true;
    auto* p = new int (3);
    delete p;
    std::vector<float> v (100);
    watching = false;
    EXPECT_EQ (allocations, 2);
    EXPECT_EQ (releases, 1);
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

} // namespace
