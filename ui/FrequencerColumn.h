#pragma once

#include "parameters/ParameterSet.h"
#include "ui/ColumnPanel.h"
#include "ui/ParameterSlider.h"

// The sequencer's settings: the offset entry in bars, the Randomize button
// and the random amounts for the highpass and lowpass steps.
class FrequencerColumn : public ColumnPanel
{
public:
    explicit FrequencerColumn (const brantix::ParameterSet& parameters);
    ~FrequencerColumn() override;

    juce::TextEditor& offsetEntry() { return offsetEditor; }
    juce::TextButton& randomizeButton() { return randomize; }

    void addKnobListener (juce::Slider::Listener* listener);
    // Shows the parameters; text being typed into the entry is kept.
    void refresh();

    void resized() override;

private:
    juce::AudioParameterFloatBrantix* offsetParameter;

    juce::Label titleLabel, offsetCaption;
    juce::TextEditor offsetEditor;
    juce::TextButton randomize;
    juce::Label randomHpCaption, randomLpCaption;
    ParameterSlider randomHpKnob, randomLpKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencerColumn)
};
