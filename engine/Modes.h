#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

// The choices of the product's mode parameters: their entries, texts and how
// many steps each parameter has. The engine decodes the parameters' values
// with these, the parameter set names its entries with them and the editor
// tests them, so the three always agree.
//
// A choice parameter holds entry i at i / (steps - 1); a value that rounds to
// an index without an entry is kept as it is and means what the engine gives
// such indexes (a section off, a pass-through filter, a "Time" LFO). Hosts
// show such an index by the "unlisted" text of its list, which says that.
namespace brantix
{
inline constexpr int numLfos = 6;
inline constexpr int numSteps = 10;

// Nearest integer, halves away from zero, as std::round gives it; NaN gives 0
// and values beyond int saturate. No call into the maths library: the engine
// decodes choices at every update.
constexpr int roundHalfAway (float v) noexcept
{
    if (v != v)
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (v < -2147483648.0f)
        return std::numeric_limits<int>::min();

    // Both steps are exact: the truncation for every float in range, and the
    // difference because a float's fraction needs no more bits than the float.
    const int whole = (int) v;
    const float fraction = v - (float) whole;
    if (fraction >= 0.5f)
        return whole + 1;
    if (fraction <= -0.5f)
        return whole - 1;
    return whole;
}

// The entry index a normalised value of a parameter with `steps` steps selects.
constexpr int choiceIndex (float value, int steps) noexcept
{
    return steps > 1 ? roundHalfAway ((float) (steps - 1) * value) : 0;
}

// Filter slopes, per side. Indexes without an entry switch the side off.
enum class Slope : std::int32_t
{
    bypass = 0,
    db6 = 1,
    db12 = 2,
    db24 = 3,
    db48 = 4
};
inline constexpr int slopeSteps = 10;
inline constexpr std::array<std::string_view, 5> slopeTexts { "bypass", "6 dB/oct", "12 dB/oct", "24 dB/oct",
                                                              "48 dB/oct" };
inline constexpr std::string_view slopeUnlistedText = "bypass";

// Filter types; indexes without an entry pass the audio.
enum class FilterType : std::int32_t
{
    butterworth = 0,
    grungeLadder = 1,
    passThrough = 2
};
inline constexpr int filterTypeSteps = 10;
inline constexpr std::array<std::string_view, 2> filterTypeTexts { "Butterworth", "Grunge Ladder" };
inline constexpr std::string_view filterTypeUnlistedText = "bypass";

constexpr Slope slopeFromIndex (int index) noexcept
{
    return index >= 0 && index <= (int) Slope::db48 ? static_cast<Slope> (index) : Slope::bypass;
}

constexpr FilterType filterTypeFromIndex (int index) noexcept
{
    return index == 0 ? FilterType::butterworth : index == 1 ? FilterType::grungeLadder : FilterType::passThrough;
}

// LFO waveforms. The last two have no text: they are reached only by values
// between the named entries, and lock to the host's bar.
enum class LfoShape : std::int32_t
{
    sine = 0,
    triangle = 1,
    saw = 2,
    square = 3,
    randomTriangle = 4,
    brownian = 5,
    barLocked = 6,
    barLockedFractal = 7
};
inline constexpr int lfoShapeSteps = 30;
inline constexpr std::array<std::string_view, 6> lfoShapeTexts { "Sine",   "Triangle",   "Saw",
                                                                 "Square", "Random tri", "Brownian" };
// Indexes 6 and 7, then every later one (a sine).
inline constexpr std::array<std::string_view, 2> lfoShapeBarLockedTexts { "Bar spike", "Bar fractal" };
inline constexpr std::string_view lfoShapeUnlistedText = "Sine";

constexpr LfoShape lfoShapeFromIndex (int index) noexcept
{
    return index >= 0 && index <= (int) LfoShape::barLockedFractal ? static_cast<LfoShape> (index) : LfoShape::sine;
}

// How an LFO's rate is set.
enum class SyncType : std::int32_t
{
    time = 0,    // its speed knob
    wobbly = 1,  // the speed, wobbling gently
    drunk = 2,   // the speed, wobbling clearly
    tempo = 3    // a note value at the host's tempo
};
inline constexpr int syncTypeSteps = 10;
inline constexpr std::array<std::string_view, 4> syncTypeTexts { "Time", "Wobbly", "Drunk", "Tempo" };
inline constexpr std::string_view syncTypeUnlistedText = "Time";

constexpr SyncType syncTypeFromIndex (int index) noexcept
{
    return index >= 0 && index <= (int) SyncType::tempo ? static_cast<SyncType> (index) : SyncType::time;
}

// The syncs that steer an LFO's rate at every update.
constexpr bool steersRate (SyncType sync) noexcept
{
    return sync != SyncType::time;
}

// The cycle length in quarter notes of note-value entry `index`; indexes
// beyond the list take its nearest end.
constexpr float noteLengthFromIndex (int index) noexcept;

// Note values of the LFOs' "Tempo" sync and host lock, longest first. The
// tenth entry lasts 1.5 quarter notes, three eighths of a 4/4 bar.
inline constexpr int numNoteValues = 17;
inline constexpr std::array<std::string_view, numNoteValues> noteValueTexts {
    "16 bars", "8 bars",   "4 bars",   "3 bars",   "2 bars",   "1.5 bars", "1 bar",    "3/4 bar",  "1/2 bar",
    "3/8 bar", "1/4 bar",  "1/6 bar",  "1/8 bar",  "1/12 bar", "1/16 bar", "1/24 bar", "1/32 bar"
};
// Cycle length in quarter notes per note value.
inline constexpr std::array<float, numNoteValues> noteValueLengths {
    64.0f, 32.0f, 16.0f, 12.0f, 8.0f, 6.0f, 4.0f, 3.0f, 2.0f, 1.5f, 1.0f,
    0.6666667f, 0.5f, 0.33333334f, 0.25f, 0.16666667f, 0.125f
};

constexpr float noteLengthFromIndex (int index) noexcept
{
    return noteValueLengths[(size_t) (index < 0 ? 0 : (index < numNoteValues ? index : numNoteValues - 1))];
}

// The unit the editor shows the sequencer offset in.
inline constexpr std::array<std::string_view, 2> offsetUnitTexts { "Bars", "Seconds" };
// The offset is in quarter notes whatever the unit says: the unit stays a
// parameter because hosts and saved projects know it.
inline constexpr std::string_view offsetUnitUnlistedText = "Bars";
inline constexpr int offsetUnitSteps = 10;

// The sequencer offset in quarter notes, from its normalised value.
inline constexpr float seqOffsetStart = -1024.0f;
inline constexpr float seqOffsetEnd = 1024.0f;
constexpr float seqOffsetQuarterNotes (float value) noexcept
{
    return seqOffsetStart + (seqOffsetEnd - seqOffsetStart) * value;
}

// A host sample rate the engine runs at; anything else keeps the last good one.
constexpr bool isPlausibleRate (double rate) noexcept
{
    return rate > 999.0 && rate < 10000000001.0;
}
} // namespace brantix
