#pragma once

#include "engine/EngineDisplay.h"
#include "engine/EngineParameters.h"
#include "engine/FilterPath.h"
#include "engine/Glides.h"
#include "engine/HostTransport.h"
#include "engine/LfoBank.h"
#include "engine/ParameterSource.h"
#include "engine/QuietRun.h"
#include "engine/Relaxed.h"
#include "engine/StepSequencer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace brantix
{
struct EngineProbe;

// What a host reported of its transport at the start of a block.
struct TransportReport
{
    bool answered = false;  // false: no play head, or the query failed
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
    int numerator = 4;
    int denominator = 4;
};

// What the engine is told once per block.
struct BlockContext
{
    TransportReport transport;
    double hostRate = 0.0;  // Hz; an implausible rate keeps the last good one
    int oversampling = 1;   // the frames run at this times the host rate
};

// The filter engine: two resonant filters, six LFOs and the step sequencer,
// driven frame by frame. Plain C++ without the framework.
//
// It owns its schedule. Before a frame it updates its controls (reads its
// settings, runs the modulation, moves the glides and designs the filters)
// when a refresh was requested, when one of the four glide targets moved, and
// once every 65,536 frames counted from construction; an update asks for the
// next one itself while anything still moves, so modulation is sample-accurate
// and a settled engine costs only its filters.
//
// `process` and `beginBlock`/`run` belong to the audio thread; the writes'
// announcements, the requests and `display` may come from any thread.
class Engine
{
public:
    Engine();

    // Where the settings come from. Call before processing starts.
    void connect (ParameterSource& source) noexcept { parameters = &source; }

    // ---- Any thread -------------------------------------------------------

    // Settings other than the glide targets were written: all are read again
    // before the next frame.
    void settingsWritten() noexcept
    {
        settingsChanged.store (true, std::memory_order_release);
        requestRefresh();
    }

    // A glide target was written: the targets are compared at the next frame,
    // and only a move starts an update.
    void glideTargetWritten() noexcept { glideWritten.store (true, std::memory_order_release); }

    // Updates before the next frame.
    void requestRefresh() noexcept
    {
        refreshRequested.store (true);
        samplesSinceReset.store (0);
    }

    // The next update puts the four glides at their targets instead of
    // gliding there: a start (construction, a host's prepare) has nothing to
    // glide from. Later writes, state loads included, glide as usual.
    void startGlidesAtTargets() noexcept
    {
        glidesStartAtTargets.store (true);
        requestRefresh();
    }

    // Restarts LFO `index` from phase 0 at the next update.
    void requestLfoRestart (int index) noexcept;
    std::uint32_t pendingLfoRestarts() const noexcept { return lfoRestarts.load (std::memory_order_relaxed); }

    // What the editor shows, as last published; asks for a fresh copy at the
    // next update.
    EngineDisplay display() const noexcept;

    // The last plausible host rate (96 kHz until a host gives one).
    double hostRate() const noexcept { return engineSampleRate.load(); }

    // ---- Audio thread -----------------------------------------------------

    // One block of frames in place. `right` may be null: a mono block.
    void process (float* left, float* right, int numFrames, const BlockContext& context) noexcept
    {
        beginBlock (context, numFrames);
        run (left, right, numFrames);
    }

    // The same in parts: the block's context once, then its frames in one or
    // more runs (for callers that change settings between frames).
    void beginBlock (const BlockContext& context, int numFrames) noexcept;
    void run (float* left, float* right, int numFrames) noexcept;

private:
    friend struct EngineProbe;

    // The control update before a frame. `periodic`: the 65,536-frame refresh.
    void updateEngine (bool periodic) noexcept;
    // Reads the settings and runs the modulation; true when the engine must
    // update again before the next frame.
    bool updateControls (bool all) noexcept;
    bool glideTargetMoved() noexcept;
    void publishDisplay() noexcept;

    // One frame with the full schedule, in place.
    void processFrame (float& left, float* right) noexcept;

    // How many of the next `available` frames need no update: none while
    // anything is pending, and never the periodic refresh's frame.
    int quietFrames (int available) const noexcept;
    static constexpr int maxQuietFrames = 64;

    // One frame through the filters, in place.
    void processStereoSample (float& left, float& right) noexcept
    {
        ++framesIntoBlock;
        path.process (left, right);
    }

    // The input's limits on each channel; a mono block takes the left one's.
    static constexpr float leftLimits[2] { -30.0f, 20.0f };
    static constexpr float rightLimits[2] { -20.0f, 20.0f };

    ParameterSource* parameters = nullptr;
    EngineParameters values;

    LfoBank lfos;
    StepSequencer steps;
    Glides glides;
    FilterPath path;
    HostTransport transport;

    int framesIntoBlock = 0;
    double blockHostRate = 0.0;
    double controlRate = 96000.0;
    std::int64_t updates = 0;

    // The frame counter whose wrap forces the periodic refresh; never reset.
    std::uint16_t samplesSinceRefresh = 0;

    // The four glide targets as last checked; -1e20 so the first check finds
    // them moved. NaN never counts as a move.
    std::array<float, 4> watchedTargets { -1.0e20f, -1.0e20f, -1.0e20f, -1.0e20f };

    // Shared with other threads.
    Relaxed<bool> refreshRequested { true };
    Relaxed<bool> glidesStartAtTargets { true };
    Relaxed<std::int32_t> samplesSinceReset { 0 };  // frames since the last request; saturates
    Relaxed<double> engineSampleRate { 96000.0 };
    Relaxed<int> oversampling { 1 };
    std::atomic<bool> settingsChanged { true };
    std::atomic<bool> glideWritten { true };
    std::atomic<std::uint32_t> lfoRestarts { 0 };
    mutable Relaxed<bool> displayWanted { true };
    std::array<Relaxed<float>, numLfos> shownLfoOutputs {};
    Relaxed<int> shownSteps { 0 };
};

// Flushes denormals to zero while it lives: decaying filter states would
// otherwise slow down to a crawl, and every caller gets the same output.
class ScopedFlushToZero
{
public:
#if defined(__SSE__) || defined(_M_X64)
    ScopedFlushToZero() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040); }  // FTZ and DAZ
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#elif defined(__aarch64__)
    ScopedFlushToZero() noexcept
    {
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        const std::uint64_t flushing = saved | (1ull << 24);
        asm volatile ("msr fpcr, %0" : : "r"(flushing));
    }
    ~ScopedFlushToZero() { asm volatile ("msr fpcr, %0" : : "r"(saved)); }

private:
    std::uint64_t saved;
#endif
};

inline void Engine::processFrame (float& left, float* right) noexcept
{
    float l = left;
    float r = right != nullptr ? *right : l;

    // A plain load and store, not a locked increment: that alone would
    // cost as much as the rest of an idle frame. Another thread's reset
    // that lands between the two is lost here, but every reset comes
    // with a refresh request, and the refresh below counts from this frame.
    const auto sinceReset = samplesSinceReset.load();
    if (sinceReset < std::numeric_limits<std::int32_t>::max())
        samplesSinceReset.store (sinceReset + 1);

    ++samplesSinceRefresh;

    // A request raised between the test and the clear is served by this
    // very update, which reads the current settings.
    const bool requested = refreshRequested.load();
    if (requested || samplesSinceRefresh == 0)
    {
        refreshRequested.store (false);
        if (requested)
            samplesSinceReset.store (1);
        updateEngine (samplesSinceRefresh == 0);
    }

    // The four glide targets are watched frame by frame; the first change
    // found updates before the next frame, the others on later frames.
    if (glideWritten.load (std::memory_order_relaxed) && glideWritten.exchange (false, std::memory_order_acquire)
        && glideTargetMoved())
    {
        glideWritten.store (true, std::memory_order_relaxed);
        requestRefresh();
    }

    processStereoSample (l, r);

    left = l;
    if (right != nullptr)
        *right = r;
}

inline int Engine::quietFrames (int available) const noexcept
{
    // Frames before the one whose count wraps to 0 (the periodic refresh).
    const int beforeRefresh = 65535 - (int) samplesSinceRefresh;
    if (refreshRequested.load() || glideWritten.load (std::memory_order_relaxed) || ! path.canRunQuietly())
        return 0;
    const int n = available < beforeRefresh ? available : beforeRefresh;
    return n < maxQuietFrames ? n : maxQuietFrames;
}

inline void Engine::run (float* left, float* right, int numFrames) noexcept
{
    const ScopedFlushToZero flushToZero;

    // A NaN sample (a glitch upstream) is silence, not a jump to a limit;
    // the block is clamped whole before any frame runs.
    quiet_run::clampInputs (left, numFrames, leftLimits[0], leftLimits[1]);
    if (right != nullptr)
        quiet_run::clampInputs (right, numFrames, rightLimits[0], rightLimits[1]);

    // Frames with nothing to update (no request, no target written, no
    // periodic refresh due) go through the filters in runs; the flags are
    // looked at again after each run, so another thread's request waits at
    // most a run's length, as if it had come a little later. Every other
    // frame takes the full schedule.
    int i = 0;
    while (i < numFrames)
    {
        const int quiet = quietFrames (numFrames - i);
        if (quiet > 0)
        {
            path.processQuietly (left + i, right != nullptr ? right + i : nullptr, quiet);
            framesIntoBlock += quiet;
            samplesSinceRefresh = (std::uint16_t) (samplesSinceRefresh + quiet);
            const std::int64_t sinceReset = (std::int64_t) samplesSinceReset.load() + quiet;
            samplesSinceReset.store ((std::int32_t) std::min<std::int64_t> (sinceReset, std::numeric_limits<std::int32_t>::max()));
            i += quiet;
            continue;
        }
        processFrame (left[i], right != nullptr ? right + i : nullptr);
        ++i;
    }
}
} // namespace brantix
