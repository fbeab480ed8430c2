#pragma once

#include "parameters/AudioParameterFloatBrantix.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary knob bound to one parameter: range, step grid, default and value
// text come from the parameter. The knob never writes the parameter itself;
// the editor keeps the two in step.
class ParameterSlider : public juce::Slider
{
public:
    static constexpr int dragPixels = 250;
    static constexpr int fineDragPixels = 1250; // with Alt held when the drag starts

    ParameterSlider();
    ~ParameterSlider() override;

    // Binds the knob; called once, right after the editor creates it.
    void setParameter (juce::AudioParameterFloatBrantix* p);

    juce::AudioParameterFloatBrantix* getParameter() const noexcept { return parameter; }

    // Moves the knob to the parameter's value without notifying anyone.
    void showParameterValue();

private:
    juce::AudioParameterFloatBrantix* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
