/*
 * Builds one row per sequencer step, each with a highpass and a lowpass knob bound to that step's
 * parameters and a lamp between them. The column only displays. Moves reach whoever was added
 * through addKnobListener(), refresh() pulls parameter values into the knobs without notifying,
 * and showLamps() sets which lamps are visible.
 */
#include "ui/StepsColumn.h"

StepsColumn::StepsColumn (const brantix::ParameterSet& parameters)
{
    for (size_t r = 0; r < steps.size(); ++r)
    {
        auto& step = steps[r];
        step.hpKnob.setParameter (parameters.seqToHpFreq[r]);
        step.lpKnob.setParameter (parameters.seqToLpFreq[r]);
        addAndMakeVisible (step.hpKnob);
        addAndMakeVisible (step.lpKnob);

        step.lamp.setCornerSize ({ 0.0f, 0.0f });
        step.lamp.setFill (juce::Colour (0xff98d800));
        step.lamp.setStrokeFill (juce::Colour (0xff4e6e00));
        step.lamp.setStrokeThickness (0.0f);
        addAndMakeVisible (step.lamp);
    }
}

StepsColumn::~StepsColumn() = default;

// step must lie in 0 to numSteps - 1, because the index is not checked.
ParameterSlider& StepsColumn::knob (int step, Side side)
{
    auto& s = steps[(size_t) step];
    return side == highpass ? s.hpKnob : s.lpKnob;
}

void StepsColumn::addKnobListener (juce::Slider::Listener* listener)
{
    for (auto& step : steps)
    {
        step.hpKnob.addListener (listener);
        step.lpKnob.addListener (listener);
    }
}

void StepsColumn::refresh()
{
    for (auto& step : steps)
    {
        step.hpKnob.showParameterValue();
        step.lpKnob.showParameterValue();
    }
}

void StepsColumn::showLamps (const std::array<bool, brantix::numSteps>& lit)
{
    for (size_t r = 0; r < steps.size(); ++r)
        steps[r].lamp.setVisible (lit[r]);
}

void StepsColumn::resized()
{
    ColumnPanel::resized();

    // For a width of 100, each knob is 50 by 50 and row r starts at 45·r. The lamp's left edge
    // sits at 45, so the 9-pixel lamp is centred between the knobs.
    const int half = getWidth() / 2;
    const float lampLeft = (float) getWidth() * 0.5f - 5.0f;
    // The lamp sits level with the knobs' dials, above their value texts.
    constexpr int lampBelowRowTop = 27;

    for (int r = 0; r < (int) steps.size(); ++r)
    {
        auto& step = steps[(size_t) r];
        const int top = rowPitch * r;
        step.hpKnob.setBounds (0, top, half, half);
        step.lpKnob.setBounds (half, top, half, half);
        step.lamp.setRectangle (juce::Rectangle<float> (lampLeft, (float) (top + lampBelowRowTop), (float) lampSize,
                                                        (float) lampSize));
    }
}
