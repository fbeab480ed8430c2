/*
 * Builds the sequencer column: a one-line text entry showing the offset parameter, a Randomize
 * button, and two knobs for the random highpass and lowpass amounts, each beside its caption.
 * refresh copies the parameter values into the knobs and the entry, and addKnobListener reaches
 * only the two knobs, not the entry or the button.
 */
#include "ui/FrequencerColumn.h"

FrequencerColumn::FrequencerColumn (const brantix::ParameterSet& parameters)
    : offsetParameter (parameters.seqOffset)
{
    addCaption (titleLabel, "FREQUENCER");
    addCaption (offsetCaption, "Offset (beats)");

    offsetEditor.setText ({}, false);
    offsetEditor.setMultiLine (false, false);
    offsetEditor.setReturnKeyStartsNewLine (false);
    // At most 7 characters, drawn only from digits, the point and the two signs.
    offsetEditor.setInputRestrictions (7, "1234567890.+-");
    offsetEditor.setJustification (juce::Justification::topLeft);
    addAndMakeVisible (offsetEditor);

    randomize.setButtonText ("Randomize");
    addAndMakeVisible (randomize);

    addCaption (randomHpCaption, "Highpass", juce::Justification::centredLeft);
    addCaption (randomLpCaption, "Lowpass", juce::Justification::centredLeft);

    randomHpKnob.setParameter (parameters.seqRandomHp);
    randomLpKnob.setParameter (parameters.seqRandomLp);
    addAndMakeVisible (randomHpKnob);
    addAndMakeVisible (randomLpKnob);
}

FrequencerColumn::~FrequencerColumn() = default;

void FrequencerColumn::addKnobListener (juce::Slider::Listener* listener)
{
    randomHpKnob.addListener (listener);
    randomLpKnob.addListener (listener);
}

void FrequencerColumn::refresh()
{
    randomHpKnob.showParameterValue();
    randomLpKnob.showParameterValue();

    // The text is left alone while the entry or a child of it has focus, so a refresh cannot
    // overwrite what is being typed.
    if (! offsetEditor.hasKeyboardFocus (true))
        offsetEditor.setText (juce::String (offsetParameter->getCurrentValueAsText()).trim(), false);
}

void FrequencerColumn::resized()
{
    ColumnPanel::resized();

    const int w = getWidth();
    const int half = w / 2;
    constexpr int inset = 10;         // the entry and the button
    constexpr int captionInset = 8;   // the random amount captions

    titleLabel.setBounds (0, titleTop, w, captionHeight);
    offsetCaption.setBounds (0, 30, w, captionHeight);
    offsetEditor.setBounds (inset, 50, w - 2 * inset, captionHeight + 5);
    randomize.setBounds (inset, 100, w - 2 * inset, 28);
    randomHpCaption.setBounds (captionInset, 147, w - captionInset, captionHeight);
    randomLpCaption.setBounds (captionInset, 192, w - captionInset, captionHeight);
    // With a 117-pixel column, half is 58: the knobs fill the right half at 130 and 175, beside
    // the captions at 147 and 192.
    randomHpKnob.setBounds (half, 130, half, half);
    randomLpKnob.setBounds (half, 175, half, half);
}
