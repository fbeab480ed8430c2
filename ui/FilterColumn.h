#pragma once

#include "ui/ColumnPanel.h"
#include "ui/ParameterSlider.h"

#include <array>

// The column of one filter (highpass or lowpass): its title, then the
// frequency, resonance and mode knobs, each under its caption.
class FilterColumn : public ColumnPanel
{
public:
    enum Knob
    {
        frequency,
        resonance,
        mode,
        numKnobs
    };

    using Parameters = std::array<juce::AudioParameterFloatBrantix*, numKnobs>;

    FilterColumn (const juce::String& title, const Parameters& parameters, BrantixLookAndFeel& look);
    ~FilterColumn() override;

    ParameterSlider& knob (Knob role) { return knobs[(size_t) role]; }
    const juce::Label& title() const { return titleLabel; }
    const juce::Label& caption (Knob role) const { return captions[(size_t) role]; }

    void addKnobListener (juce::Slider::Listener* listener);

    // Shows the parameters; with the ladder filter the resonance is "Grunge".
    void refresh (bool grunge);

    void resized() override;

private:
    static constexpr int firstKnobTop = 42;
    static constexpr int knobPitch = 150;
    static constexpr int captionAboveKnob = 10;

    juce::Label titleLabel;
    std::array<juce::Label, numKnobs> captions;
    std::array<ParameterSlider, numKnobs> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterColumn)
};
