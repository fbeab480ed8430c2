#pragma once

#include <cmath>
#include <cstdint>

namespace brantix
{

// The host's musical position at every frame. Hosts report it once per block;
// while the transport plays, the position moves on inside the block at the
// reported tempo, so tempo-locked steps and LFOs are sample-accurate and the
// sound does not depend on how the host splits the audio into blocks.
//
// Positions are extrapolated from an anchor that moves only when the host's
// report departs from the extrapolation (a jump, a loop, a tempo change):
// two hosts that split the same audio differently then see the very same
// position at every frame.
class HostTransport
{
public:
    // Called once per block with what the host reported. `hostAnswered` is
    // false when there is no play head or the query failed.
    void beginBlock (int numFrames, bool hostAnswered, bool isPlaying, double bpm, double ppqPosition,
                     int numerator, int denominator, double frameRate) noexcept
    {
        blockStart = nextBlockStart;
        nextBlockStart += numFrames;

        available = hostAnswered;
        if (! hostAnswered)
        {
            playing = false;
            anchorPosition = 0.0;
            anchored = false;
            return;
        }

        const bool moving = isPlaying && bpm > 0.0 && frameRate > 0.0;
        const double reported = std::isnan (ppqPosition) ? 0.0 : ppqPosition;

        bool keepAnchor = false;
        if (anchored && moving && playing && bpm == tempo && frameRate == rate)
            keepAnchor = std::abs (positionAtFrame (blockStart) - reported) <= jumpTolerance;

        playing = moving;
        tempo = bpm;
        rate = frameRate;
        timeSigNumerator = numerator;
        timeSigDenominator = denominator;

        if (! keepAnchor)
        {
            anchorPosition = reported;
            anchorFrame = blockStart;
            anchored = true;
        }
    }

    // Position in quarter notes of frame `frameInBlock` of the current block;
    // 0 when the host reports none.
    double positionAt (int frameInBlock) const noexcept
    {
        if (! available)
            return 0.0;
        return positionAtFrame (blockStart + frameInBlock);
    }

    // True while the host reports a rolling transport with a tempo.
    bool isPlaying() const noexcept { return available && playing; }

    bool available = false;
    double tempo = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;

private:
    double positionAtFrame (std::int64_t frame) const noexcept
    {
        if (! playing)
            return anchorPosition;
        return anchorPosition + (double) (frame - anchorFrame) * tempo / 60.0 / rate;
    }

    // Hosts that count in samples and hosts that add up positions differ by
    // far less than this (about 1/400 of a frame at 120 bpm and 48 kHz).
    static constexpr double jumpTolerance = 1.0e-7;

    bool playing = false;
    bool anchored = false;
    double rate = 0.0;
    double anchorPosition = 0.0;
    std::int64_t anchorFrame = 0;
    std::int64_t blockStart = 0;
    std::int64_t nextBlockStart = 0;
};
} // namespace brantix
