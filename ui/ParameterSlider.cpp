#include "ui/ParameterSlider.h"

ParameterSlider::ParameterSlider()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow)
{
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::setParameter (juce::AudioParameterFloatBrantix* p)
{
    parameter = p;
    setSliderStyle (juce::Slider::RotaryVerticalDrag);

    if (p == nullptr)
        return;

    textFromValueFunction = [p] (double value) { return juce::String (p->getTextForValue ((float) value)); };

    // The knob's value is the parameter's normalised value. A choice knob
    // moves over the grid points that carry entries and stops at the last.
    const auto entries = (int) p->choices.size();

    if (p->displayMode == juce::AudioParameterFloatBrantix::Choice && p->numSteps >= 2 && entries >= 2)
    {
        const double interval = 1.0 / (p->numSteps - 1);
        setRange (0.0, std::min (1.0, (entries - 1) * interval), interval);
    }
    else
    {
        setRange (0.0, 1.0, p->numSteps >= 1 ? 1.0 / p->numSteps : 0.0);
    }

    setTextBoxStyle (juce::Slider::TextBoxBelow, true, 100, 20);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff909090));

    // Plain pixel-distance dragging only; Alt at the start of a drag makes it five times finer.
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setMouseDragSensitivity (dragPixels);
    onDragStart = [this]
    {
        setMouseDragSensitivity (juce::ModifierKeys::currentModifiers.isAltDown() ? fineDragPixels : dragPixels);
    };

    // Double-click, or a click with Ctrl (the command key), returns to the default.
    setDoubleClickReturnValue (true, p->defaultValue, juce::ModifierKeys::commandModifier);
}

void ParameterSlider::showParameterValue()
{
    // The framework hides the float parameter's own getValue().
    if (parameter != nullptr)
        setValue (static_cast<juce::AudioProcessorParameter&> (*parameter).getValue(), juce::dontSendNotification);
}
