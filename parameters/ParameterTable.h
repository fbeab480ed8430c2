#pragma once

#include "engine/Modes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The product's parameters, one entry each in host order: what hosts, saved
// projects, the value texts, the editor and the engine know of them. The
// parameter set is built from this table and the tests read it; nothing else
// spells the parameters out again. Plain C++: the engine may use it.
namespace brantix
{
// How the framework holds a parameter: a value on a scale, one of a list of
// entries, or the link switch (a two-state switch to hosts).
enum class ParameterKind
{
    continuous,
    choice,
    toggle
};

// How the normalised value v gives the value shown: `start + (end - start) * v`,
// `start * (end / start)^v`, or the entry index `choiceIndex (v, steps)`.
enum class DisplayScale
{
    linear,
    logarithmic,
    index
};

// How the value text is written. The numbers are those of the parameter
// class's display modes.
enum class DisplayMode : std::int32_t
{
    percent = 1,    // "45 %"
    frequency = 5,  // "447 Hz", "4.2 kHz"; a period ("12 sec") below 0.3 Hz
    choice = 9,     // the entry's text
    bipolar = 10    // "+50 ", "  0 "
};

// The unit in which the engine takes a parameter, from its normalised value v.
enum class EngineUnit
{
    position,      // v unchanged: cutoff and LFO speed positions on their log scales, resonances, LFO phase
    signedUnit,    // 2 v - 1: the LFO depths, ring depth and curve, and the step amounts
    quarterNotes,  // seqOffsetQuarterNotes (v)
    choice,        // the entry index, choiceIndex (v, steps)
    noteLength,    // quarter notes per cycle, noteValueLengths at the entry index (held within the list)
    none           // the engine does not read it
};

struct ParameterEntry
{
    std::string id;    // in the settings document, the VST3 ID's hash and the LV2 URI
    std::string name;  // what hosts list
    ParameterKind kind;

    // The range of the value shown; for choices and the switch, 0 to the last index.
    float start;
    float end;
    DisplayScale scale;

    float defaultValue;  // normalised
    // Choices: how many grid points the value has (entry i at i / (steps - 1)).
    // Continuous: how finely the editor's knob moves (1 / steps).
    int steps;
    DisplayMode display;
    std::string unit;  // after the number in the value text; empty for none

    // The entries of a choice or the switch, in index order, and the texts of
    // the grid points past the last entry.
    std::vector<std::string> entries;
    std::vector<std::string> unlistedTexts;

    EngineUnit engineUnit;
};

// Every parameter in host order (the VST2 index; the VST3 and LV2 order too).
const std::vector<ParameterEntry>& parameterTable();

// The entry of a parameter ID, or nullptr. Linear search: look up once, not per frame.
const ParameterEntry* findParameter (std::string_view id) noexcept;

// The host index of a parameter ID, or -1.
int parameterIndex (std::string_view id) noexcept;

// The value shown for normalised value v, in the display's unit (Hz, %, ...;
// the entry index for choices), before the text rounds it.
double displayValue (const ParameterEntry& entry, float normalised) noexcept;

// The value the engine takes for normalised value v, in `entry.engineUnit`.
// Single precision, with the engine's own expressions; an EngineUnit::none
// parameter gives v back.
float engineValue (const ParameterEntry& entry, float normalised) noexcept;
} // namespace brantix
