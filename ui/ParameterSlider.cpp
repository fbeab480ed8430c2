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

    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 20);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff909090));

    // Plain pixel-distance dragging only; Alt or Shift at the start of a drag
    // makes it five times finer.
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setMouseDragSensitivity (dragPixels);
    onDragStart = [this]
    {
        const auto mods = juce::ModifierKeys::currentModifiers;
        setMouseDragSensitivity (mods.isAltDown() || mods.isShiftDown() ? fineDragPixels : dragPixels);
    };

    // Double-click, or a click with Ctrl (the command key), returns to the default.
    setDoubleClickReturnValue (true, p->defaultValue, juce::ModifierKeys::commandModifier);
    updateValueBoxTooltip();
}

void ParameterSlider::showParameterValue()
{
    // The framework hides the float parameter's own getValue().
    if (parameter != nullptr)
    {
        const auto before = getValue();
        setValue (static_cast<juce::AudioProcessorParameter&> (*parameter).getValue(), juce::dontSendNotification);
        if (getValue() != before)
            updateValueBoxTooltip();
    }
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    if (parameter == nullptr)
        return juce::Slider::getValueFromText (text);
    // The knob's own value, not the parameter's: it may lie between the
    // knob's steps, and then the knob would open a gesture for no change.
    const auto typed = parameter->valueForText (text.toStdString());
    return typed ? (double) *typed : getValue();
}

juce::String ParameterSlider::getTooltip()
{
    if (parameter == nullptr)
        return {};
    return parameter->getName (100) + ": " + getTextFromValue (getValue()).trim();
}

void ParameterSlider::valueChanged()
{
    updateValueBoxTooltip();
}

void ParameterSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    updateValueBoxTooltip();
}

void ParameterSlider::updateValueBoxTooltip()
{
    const auto tip = getTooltip();
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            box->setTooltip (tip);
}
