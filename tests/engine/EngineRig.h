// Drives brantix::Engine as the processor does, without the framework: the
// host's transport once per block, then per frame a control update when one
// was asked for or the frame counter wraps, the glide-target watch and the
// frame itself.
#pragma once

#include "engine/Engine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace engine_test
{

// The normalised value of choice entry `index` of a parameter with `steps` steps.
inline float entry (int index, int steps)
{
    return (float) index / (float) (steps - 1);
}

// Flushes denormals to zero while it lives, as the processor does around
// every block: without it, decaying filter states differ from the plug-in's.
class ScopedFlushToZero
{
public:
#if defined(__SSE__) || defined(_M_X64)
    ScopedFlushToZero() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040); }  // FTZ and DAZ
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#elif defined(__aarch64__)
    ScopedFlushToZero()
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

struct EngineRig
{
    static constexpr double rate = 48000.0;

    // What the host reports at the next block; the position moves on between
    // blocks while it plays, as a host's does.
    brantix::TransportReport head;

    brantix::Engine engine;

    EngineRig()
    {
        head.answered = true;
        engine.prepare (rate);
    }

    // A write the host announces to any parameter: the engine reads every
    // setting again at the next frame, as after a loaded document.
    template <typename Change>
    void write (Change&& change)
    {
        change (written);
        settingsWritten = true;
        glideWritten = true;
        refreshWanted = true;
    }

    // A write to one of the four glide targets: no refresh is asked for, the
    // per-frame watch finds it.
    void moveTarget (float brantix::EngineParameters::*target, float value)
    {
        written.*target = value;
        glideWritten = true;
    }

    // Processes `frames` frames of a constant `level` in blocks and returns
    // the left output.
    std::vector<float> run (int frames, int blockSize = 512, float level = 0.0f)
    {
        std::vector<float> out;
        out.reserve ((size_t) frames);
        int done = 0;
        while (done < frames)
        {
            const int n = std::min (blockSize, frames - done);
            const ScopedFlushToZero flushToZero;
            engine.beginBlock (n, head, rate);
            for (int i = 0; i < n; ++i)
            {
                float l = level, r = level;
                processFrame (l, r);
                out.push_back (l);
            }
            if (head.playing)
                head.ppq += n * head.bpm / 60.0 / rate;
            done += n;
        }
        return out;
    }

    const brantix::EngineState& state() const noexcept { return engine.inspect(); }
    std::int64_t updates() const noexcept { return engine.updateCount(); }

private:
    void processFrame (float& l, float& r)
    {
        // The counter wraps every 65536 frames: a periodic refresh that reads
        // everything again.
        ++framesSinceRefresh;
        if (refreshWanted || framesSinceRefresh == 0)
        {
            refreshWanted = false;
            const bool periodic = framesSinceRefresh == 0;
            if (periodic)
            {
                settingsWritten = true;
                glideWritten = true;
            }

            const bool all = settingsWritten;
            settingsWritten = false;
            copyToFed (all);
            engine.prepare (rate);
            if (engine.update (fed, all))
                refreshWanted = true;
        }

        if (glideWritten)
        {
            glideWritten = false;
            copyToFed (false);
            if (engine.glideTargetMoved (fed))
            {
                glideWritten = true;  // the others are looked at next frame
                refreshWanted = true;
            }
        }

        engine.processFrame (l, r);
    }

    // The engine sees the glide targets at once, everything else only with a
    // settings change, as the processor's parameter feed hands them over.
    void copyToFed (bool all)
    {
        if (all)
        {
            fed = written;
            return;
        }
        fed.hpFreq = written.hpFreq;
        fed.hpReso = written.hpReso;
        fed.lpFreq = written.lpFreq;
        fed.lpReso = written.lpReso;
    }

    brantix::EngineParameters written, fed;
    std::uint16_t framesSinceRefresh = 0;
    bool refreshWanted = true;
    bool settingsWritten = true;
    bool glideWritten = true;
};

} // namespace engine_test
