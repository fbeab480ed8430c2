#pragma once

#include "engine/Modes.h"
#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>
#include <vector>

namespace juce
{

// The parameter behind every control except the link switch, made from its
// entry in the parameter table (brantix::makeParameter). The host sees a plain
// 0..1 value; the display range, unit and named entries live here and only
// shape the value text. The editor and the shell read the public fields.
class AudioParameterFloatBrantix : public AudioParameterFloat
{
public:
    // The display modes of the parameter table (brantix::DisplayMode); the
    // editor tests for Choice. Any other number shows the plain value.
    enum DisplayMode : int32
    {
        Percent = (int32) brantix::DisplayMode::percent,
        Frequency = (int32) brantix::DisplayMode::frequency,
        Choice = (int32) brantix::DisplayMode::choice,
        Bipolar = (int32) brantix::DisplayMode::bipolar
    };

    // Continuous parameter. An empty unit takes the display mode's default unit.
    AudioParameterFloatBrantix (const String& identifier, const String& name, float rangeStart, float rangeEnd,
                                float defaultValue, int displayMode, int numSteps, const std::string& unit);

    // Choice parameter: entry i sits at i / (numSteps - 1).
    AudioParameterFloatBrantix (const String& identifier, const String& name, int defaultIndex,
                                const std::vector<std::string>& choices, int numSteps);

    ~AudioParameterFloatBrantix() override;

    // The value text for a normalised value, unit included. Any thread.
    std::string getTextForValue (float value) const;

    // The normalised value of a text in the display's own units, the inverse
    // of getTextForValue: "1 kHz", "1k" or "1000" for a frequency, "45" or
    // "45 %" for a percentage, a choice by its text or its index. Case and
    // spaces do not matter; numbers beyond the range clamp to it. Nothing for
    // text that is not a value of this parameter.
    std::optional<float> valueForText (const std::string& text) const;

    // What a host calls when a user types a value: text that is not a value
    // gives the current value, so that nothing changes.
    float getValueForText (const String& text) const override;

    // Hosts see a choice parameter as a list of numSteps values (entry i at
    // i / (numSteps - 1)), so that they show and automate it in steps; every
    // other parameter as continuous.
    bool isDiscrete() const override { return displayMode == Choice && numSteps > 1; }
    int getNumSteps() const override { return isDiscrete() ? numSteps : RangedAudioParameter::getNumSteps(); }

    // The entry index of a choice parameter; 0 for anything else. Audio thread safe.
    int getChoiceIndex() const noexcept
    {
        return displayMode == Choice ? brantix::choiceIndex (get(), numSteps) : 0;
    }

    // Nearest integer, halves away from zero (see brantix::roundHalfAway).
    static int roundHalfAway (float v) noexcept { return brantix::roundHalfAway (v); }

    int32 displayMode;
    float defaultValue;
    int32 numSteps;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    std::vector<std::string> choices;
    // What the grid points past the last entry do, in order from the first
    // of them: their value texts (the editor offers the entries only).
    std::vector<std::string> unlistedTexts;
    String unitLabel;

private:
    // The frequency text shows the period below this rate: tenths of a
    // second, whole seconds from this period on.
    static constexpr double periodShownBelowHz = 0.3;
    static constexpr double wholeSecondsFrom = 9.95;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioParameterFloatBrantix)
};

} // namespace juce
