#pragma once

#include "engine/Modes.h"
#include "parameters/AudioParameterFloatBrantix.h"
#include "parameters/ParameterTable.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace brantix
{
inline constexpr size_t numSequencerSteps = (size_t) numSteps;
inline constexpr int numParameters = 99;

// The framework's parameter for a table entry: the parameter class, or for
// the switch the framework's two-state parameter.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterEntry& entry);

// Typed references to every parameter, by role; the framework owns the objects.
// LFO arrays are indexed by LFO number - 1, sequencer arrays by step number - 1.
struct ParameterSet
{
    using Param = juce::AudioParameterFloatBrantix;
    template <size_t N>
    using Family = std::array<Param*, N>;

    // Creates the 99 parameters of the parameter table and registers them
    // with the processor in host order. Call once, from the processor's
    // constructor.
    void createParameters (juce::AudioProcessor& processor);

    // The engine's note-length names; each LFO mode parameter holds a copy.
    std::vector<std::string> noteLengthNames;

    Param* hpFreq = nullptr;
    Param* hpReso = nullptr;
    Param* hpMode = nullptr;
    Param* lpFreq = nullptr;
    Param* lpReso = nullptr;
    Param* lpMode = nullptr;
    juce::AudioParameterBool* link = nullptr;
    Param* inertia = nullptr;

    Family<numLfos> lfoSpeed {};
    Family<numLfos> lfoMode {};
    Family<numLfos> lfoPhase {};
    Family<numLfos> lfoShape {};
    Family<numLfos> lfoCurve {};
    Family<numLfos> lfoSync {};
    Family<numLfos> lfoToHpFreq {};
    Family<numLfos> lfoToLpFreq {};
    Family<numLfos> lfoToHpReso {};
    Family<numLfos> lfoToLpReso {};
    Family<numLfos> lfoToNextLfo {};

    Param* filtMode = nullptr;
    Param* seqOffset = nullptr;
    Param* seqUnit = nullptr;
    Param* seqRandomHp = nullptr;
    Param* seqRandomLp = nullptr;

    Family<numSequencerSteps> seqToHpFreq {};
    Family<numSequencerSteps> seqToLpFreq {};
};
} // namespace brantix
