#pragma once

#include "engine/ChainCrossfade.h"
#include "engine/FilterChain.h"
#include "engine/Modes.h"
#include "engine/SlopeDesign.h"

#include <limits>

namespace brantix
{
struct EngineProbe;

// The filter chain a frame goes through and the crossfade that hides a switch
// of slope or filter type. A switch that arrives during a fade waits for it to
// finish; the first settings apply at once. Audio thread only.
class FilterPath
{
public:
    // Applies the type and slopes, fading from the chain as it was when they
    // differ from the chain's.
    void select (FilterType type, SlopeDesign hp, SlopeDesign lp, double frameRate) noexcept;

    // A switch is held back until the running fade ends.
    bool switchWaiting() const noexcept { return waiting; }

    FilterType type() const noexcept { return chain.type; }

    // Designs the Grunge Ladders at the cutoffs (Hz); the resonances are their drives.
    void designLadders (double frameRate, float hpHz, float lpHz, float hpDrive, float lpDrive) noexcept;

    // Designs the Butterworth filters at the cutoffs (Hz) and the resonance
    // peaks; a peak keeps its last design while its amount is negligible.
    void designButterworth (double frameRate, float hpHz, float lpHz, float hpResonance, float lpResonance) noexcept;

    // A run of frames can go through the filters without the frame
    // schedule: no crossfade is running.
    bool canRunQuietly() const noexcept { return ! crossfade.isActive(); }

    // A run of clamped frames in place, the designs standing still; `right`
    // may be null (a mono run).
    void processQuietly (float* left, float* right, int numFrames) noexcept;

    // One frame, in place.
    void process (float& left, float& right) noexcept
    {
        double l = left, r = right;
        chain.process (l, r);
        crossfade.process (left, right, l, r);
        left = (float) l;
        right = (float) r;
    }

private:
    friend struct EngineProbe;

    FilterChain chain;
    ChainCrossfade crossfade;
    bool decoded = false;
    bool waiting = false;

    // The resonance peaks' bandwidths in octaves, for the slopes in use.
    float hpBandwidth = 1.0f;
    float lpBandwidth = 1.0f;

    // The rates the offset blockers were last designed for (NaN: none yet).
    double bandBlockerRate = std::numeric_limits<double>::quiet_NaN();
    double ladderBlockerRate = std::numeric_limits<double>::quiet_NaN();

    // pi and 2 pi over the rate the angles were last taken at.
    double angleRate = std::numeric_limits<double>::quiet_NaN();
    double piOverRate = 0.0;
    double twoPiOverRate = 0.0;
};
} // namespace brantix
