#pragma once

#include "parameters/AudioParameterFloatBrantix.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary knob bound to one parameter: range, step grid, default and value
// text come from the parameter. The knob never writes the parameter itself;
// the editor keeps the two in step. A click on the value text opens it for
// typing in the parameter's own units; the editor writes the result as one
// gesture, as it does a drag.
class ParameterSlider : public juce::Slider
{
public:
    static constexpr int dragPixels = 250;
    static constexpr int fineDragPixels = 1250; // with Alt or Shift held when the drag starts

    ParameterSlider();
    ~ParameterSlider() override;

    // Binds the knob; called once, right after the editor creates it.
    void setParameter (juce::AudioParameterFloatBrantix* p);

    juce::AudioParameterFloatBrantix* getParameter() const noexcept { return parameter; }

    // Moves the knob to the parameter's value without notifying anyone.
    void showParameterValue();

    // Typed text through the parameter's own reading: text that is no value
    // of it gives the current value, so nothing changes.
    double getValueFromText (const juce::String& text) override;

    // The parameter's name and its value text.
    juce::String getTooltip() override;

    void valueChanged() override;
    void lookAndFeelChanged() override;

private:
    // The value box is a child of its own: it shows the knob's tooltip too.
    void updateValueBoxTooltip();

    juce::AudioParameterFloatBrantix* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
