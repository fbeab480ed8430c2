/*
 * Builds the parameter table once, then answers lookups and value conversions on it. Small factory
 * helpers fill a ParameterEntry for each kind of control and supply its default unit, scale and
 * engine unit. makeTable lists every parameter in host order, repeating the LFO and sequencer-step
 * groups, and parameterTable keeps the result in a function-local static. displayValue and
 * engineValue convert a normalised value by the entry's display scale or engine unit.
 */
#include "parameters/ParameterTable.h"

#include "engine/ControlScales.h"

#include <algorithm>
#include <cmath>

namespace brantix
{
namespace
{
template <size_t N>
std::vector<std::string> texts (const std::array<std::string_view, N>& entries)
{
    // The entries own their strings, so the views are copied.
    return { entries.begin(), entries.end() };
}

// The texts of the grid points past a list's entries: `first` for the first
// of them, then `rest` up to the last point.
std::vector<std::string> unlisted (size_t entries, int steps, std::vector<std::string> first, std::string_view rest)
{
    // A step count of zero or less gives no grid points and so no unlisted texts.
    const size_t points = steps > 0 ? (size_t) steps : 0;
    const size_t count = points > entries ? points - entries : 0;
    // `first` is cut to the count, then padded with `rest`: 3 entries on 6 steps leave 3 points,
    // and first = {"A"} gives {"A", rest, rest}.
    first.resize (std::min (first.size(), count));
    first.resize (count, std::string (rest));
    return first;
}

ParameterEntry continuous (std::string id, std::string name, float start, float end, DisplayScale scale,
                          float defaultValue, int steps, DisplayMode display, EngineUnit engineUnit)
{
    // The display mode's default unit: percent shows "%", frequency shows "Hz", and the other
    // modes show none.
    std::string unit = display == DisplayMode::percent ? "%" : display == DisplayMode::frequency ? "Hz" : "";
    return { std::move (id), std::move (name), ParameterKind::continuous, start, end, scale, defaultValue, steps,
             display, std::move (unit), {}, {}, engineUnit };
}

ParameterEntry frequency (std::string id, std::string name, float lowestHz, float highestHz, float defaultValue,
                         int steps)
{
    // Frequencies use a logarithmic display scale, and the engine takes the 0..1 position on it
    // rather than Hz.
    return continuous (std::move (id), std::move (name), lowestHz, highestHz, DisplayScale::logarithmic,
                       defaultValue, steps, DisplayMode::frequency, EngineUnit::position);
}

ParameterEntry percent (std::string id, std::string name, float defaultValue, int steps, EngineUnit engineUnit)
{
    return continuous (std::move (id), std::move (name), 0.0f, 100.0f, DisplayScale::linear, defaultValue, steps,
                       DisplayMode::percent, engineUnit);
}

// A modulation amount, shown from -100 to +100 and taken by the engine as -1..1.
ParameterEntry amount (std::string id, std::string name, int steps)
{
    // A default of 0.5 is the centre: it shows 0, and the engine gets 2 × 0.5 − 1 = 0.
    return continuous (std::move (id), std::move (name), -100.0f, 100.0f, DisplayScale::linear, 0.5f, steps,
                       DisplayMode::bipolar, EngineUnit::signedUnit);
}

// A list whose entry i sits at i / (steps - 1), its default on that grid.
ParameterEntry choice (std::string id, std::string name, int defaultIndex, std::vector<std::string> entries,
                      int steps, std::vector<std::string> unlistedTexts, EngineUnit engineUnit)
{
    // The default index on the grid: index 1 with 6 steps gives 1 / 5 = 0.2. With one step or
    // fewer there is a single point, at 0.
    const float defaultValue = steps > 1 ? (float) defaultIndex / (float) (steps - 1) : 0.0f;
    // start and end span the indices 0..steps − 1; the max keeps end at 0 or above for zero steps.
    return { std::move (id),
             std::move (name),
             ParameterKind::choice,
             0.0f,
             (float) std::max (0, steps - 1),
             DisplayScale::index,
             defaultValue,
             steps,
             DisplayMode::choice,
             {},
             std::move (entries),
             std::move (unlistedTexts),
             engineUnit };
}

template <size_t N>
ParameterEntry choice (std::string id, std::string name, int defaultIndex, const std::array<std::string_view, N>& list,
                      int steps, std::string_view unlistedText, EngineUnit engineUnit,
                      std::vector<std::string> firstUnlisted = {})
{
    // N is the list length, so the grid points past the list take `firstUnlisted` in order, then
    // `unlistedText`.
    return choice (std::move (id), std::move (name), defaultIndex, texts (list), steps,
                   unlisted (N, steps, std::move (firstUnlisted), unlistedText), engineUnit);
}

std::vector<ParameterEntry> makeTable()
{
    const auto position = EngineUnit::position;
    const auto index = EngineUnit::choice;
    const auto none = EngineUnit::none;

    // Position in this vector is the host index: inserting or moving an entry shifts every later
    // parameter's index.
    std::vector<ParameterEntry> table {
        frequency ("hp_freq", "Highpass frequency", lowestCutoffHz, highestCutoffHz, 0.0f, 10000),
        percent ("hp_reso", "Highpass resonance", 0.0f, 1000, position),
        choice ("hp_mode", "Highpass mode", (int) Slope::db12, slopeTexts, slopeSteps, slopeUnlistedText, index),
        frequency ("lp_freq", "Lowpass frequency", lowestCutoffHz, highestCutoffHz, 1.0f, 10000),
        percent ("lp_reso", "Lowpass resonance", 0.0f, 1000, position),
        choice ("lp_mode", "Lowpass mode", (int) Slope::db12, slopeTexts, slopeSteps, slopeUnlistedText, index),
        { "link", "Link frequencies", ParameterKind::toggle, 0.0f, 1.0f, DisplayScale::index, 0.0f, 2,
          DisplayMode::choice, {}, { "Off", "On" }, {}, none },
        percent ("inertia", "Inertia", 0.05f, 1000, none),
    };

    // Eleven parameters per LFO in this order; ParameterSet resolves them by the same ID patterns.
    for (int n = 1; n <= numLfos; ++n)
    {
        const auto id = "lfo" + std::to_string (n);
        const auto name = "LFO " + std::to_string (n);
        // The modulated LFO's number wraps back to 1 after the last LFO.
        const auto next = std::to_string (n % numLfos + 1);

        // The free rate the engine runs.
        table.push_back (frequency (id + "_speed", name + " speed", slowestLfoHz, fastestLfoHz, 0.5f, 1000));
        // The grid is numNoteValues points with no unlisted texts, and the engine reads quarter
        // notes per cycle instead of the index.
        table.push_back (choice (id + "_mode", name + " mode", 0, noteValueTexts, numNoteValues, {},
                                 EngineUnit::noteLength));
        // Shown linearly from −50 to +50, so the default of 0.5 shows 0; the engine reads the raw
        // position.
        table.push_back (continuous (id + "_phase", name + " phase", -50.0f, 50.0f, DisplayScale::linear, 0.5f, 1000,
                                     DisplayMode::bipolar, position));
        // The first grid points past the shape list take the bar-locked texts in order, and any
        // further points take lfoShapeUnlistedText.
        table.push_back (choice (id + "_shape", name + " shape", (int) LfoShape::triangle, lfoShapeTexts,
                                 lfoShapeSteps, lfoShapeUnlistedText, index, texts (lfoShapeBarLockedTexts)));
        table.push_back (amount (id + "_curve", name + " curve", 2000));
        table.push_back (choice (id + "_sync", name + " sync type", (int) SyncType::time, syncTypeTexts,
                                 syncTypeSteps, syncTypeUnlistedText, index));
        table.push_back (amount (id + "T_hpf", name + " > HP freq", 2000));
        table.push_back (amount (id + "T_lpf", name + " > LP freq", 2000));
        table.push_back (amount (id + "T_hpr", name + " > HP reso", 2000));
        table.push_back (amount (id + "T_lpr", name + " > LP reso", 2000));
        table.push_back (amount (id + "T_lfo" + next, name + " > LFO " + next, 2000));
    }

    table.push_back (choice ("filtmode", "Filter mode", (int) FilterType::butterworth, filterTypeTexts,
                             filterTypeSteps, filterTypeUnlistedText, index));
    // A million steps move the knob by 1e-6 per step; the engine reads the offset through
    // seqOffsetQuarterNotes.
    table.push_back (continuous ("seq_offs", "Sequencer offset", seqOffsetStart, seqOffsetEnd, DisplayScale::linear,
                                 0.5f, 1000000, DisplayMode::bipolar, EngineUnit::quarterNotes));
    // The engine reads neither the offset's unit nor the random amounts (the
    // editor's "Randomize" does): hosts and saved projects know them.
    table.push_back (choice ("seq_unit", "Offset unit", 0, offsetUnitTexts, offsetUnitSteps, offsetUnitUnlistedText,
                             none));
    table.push_back (percent ("srnd_hpf", "HP random amount", 0.5f, 10000, none));
    table.push_back (percent ("srnd_lpf", "LP random amount", 0.5f, 10000, none));

    // Two amounts per step, HP then LP. The table's total has to equal numParameters, which
    // createParameters checks.
    for (int n = 1; n <= numSteps; ++n)
    {
        const auto s = std::to_string (n);
        table.push_back (amount ("seq" + s + "_hpf", "SEQ " + s + " > HP freq", 20000));
        table.push_back (amount ("seq" + s + "_lpf", "SEQ " + s + " > LP freq", 20000));
    }
    return table;
}
} // namespace

const std::vector<ParameterEntry>& parameterTable()
{
    // Built on the first call. C++ runs a function-local static's initialisation once, even when
    // the first calls come at the same time.
    static const std::vector<ParameterEntry> table = makeTable();
    return table;
}

const ParameterEntry* findParameter (std::string_view id) noexcept
{
    const int i = parameterIndex (id);
    // The pointer refers into the static table, so it stays valid as long as the table does.
    return i < 0 ? nullptr : &parameterTable()[(size_t) i];
}

int parameterIndex (std::string_view id) noexcept
{
    const auto& table = parameterTable();
    // The first match wins, so an entry with an ID that appeared earlier can't be found by ID.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int) i;
    return -1;
}

double displayValue (const ParameterEntry& entry, float normalised) noexcept
{
    const double v = normalised;
    switch (entry.scale)
    {
        case DisplayScale::linear:      return entry.start + ((double) entry.end - entry.start) * v;
        // For a range of 20 to 20000, v = 0.5 gives 20 × 1000^0.5 ≈ 632.
        case DisplayScale::logarithmic: return entry.start * std::pow ((double) entry.end / entry.start, v);
        // Lists show their entry index rather than a position.
        case DisplayScale::index:       return choiceIndex (normalised, entry.steps);
    }
    // Reached only for a scale outside the enum; the raw value comes back.
    return v;
}

float engineValue (const ParameterEntry& entry, float normalised) noexcept
{
    switch (entry.engineUnit)
    {
        case EngineUnit::position:     return normalised;
        // Maps 0..1 onto −1..1: for example, 0.25 gives −0.5.
        case EngineUnit::signedUnit:   return 2.0f * normalised - 1.0f;
        case EngineUnit::quarterNotes: return seqOffsetQuarterNotes (normalised);
        case EngineUnit::choice:       return (float) choiceIndex (normalised, entry.steps);
        // The grid is numNoteValues, the one the LFO mode lists are built on, rather than the
        // entry's own step count.
        case EngineUnit::noteLength:   return noteLengthFromIndex (choiceIndex (normalised, numNoteValues));
        case EngineUnit::none:         return normalised;
    }
    return normalised;
}
} // namespace brantix
