#pragma once

#include "parameters/ParameterSet.h"
#include "ui/ColumnPanel.h"
#include "ui/ParameterSlider.h"

#include <array>

// The sequencer's ten steps, one row each: the step's highpass and lowpass
// knobs with a lamp between them that lights while the step is active.
class StepsColumn : public ColumnPanel
{
public:
    enum Side
    {
        highpass,
        lowpass
    };

    explicit StepsColumn (const brantix::ParameterSet& parameters);
    ~StepsColumn() override;

    ParameterSlider& knob (int step, Side side);
    const juce::DrawableRectangle& lamp (int step) const { return steps[(size_t) step].lamp; }

    void addKnobListener (juce::Slider::Listener* listener);
    void refresh();
    void showLamps (const std::array<bool, brantix::numSteps>& lit);

    void resized() override;

private:
    static constexpr int rowPitch = 45;
    static constexpr int lampSize = 9;

    struct Step
    {
        ParameterSlider hpKnob, lpKnob;
        juce::DrawableRectangle lamp;
    };
    std::array<Step, brantix::numSteps> steps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepsColumn)
};
