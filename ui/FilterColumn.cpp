/*
 * Builds one filter column. Captions, knobs and parameters are all indexed by the Knob enum, so
 * parameters must arrive in frequency, resonance, mode order. refresh copies parameter values into
 * the knobs and renames the resonance caption for the ladder filter.
 */
#include "ui/FilterColumn.h"

FilterColumn::FilterColumn (const juce::String& title, const Parameters& parameters,
                            BrantixLookAndFeel& look)
{
    addCaption (titleLabel, title);
    addCaption (captions[frequency], "Frequency");
    addCaption (captions[resonance], "Resonance");
    addCaption (captions[mode], "Mode");

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setParameter (parameters[i]);
        addAndMakeVisible (knobs[i]);
    }

    // Registered in the constructor, before the knobs can be painted, since a later registration
    // for a drawn knob has no effect.
    look.setSliderColours (&knobs[frequency], cyanArc);
    look.setSliderColours (&knobs[mode], cyanArc);
    look.setSliderColours (&knobs[resonance], resonanceArc);
}

FilterColumn::~FilterColumn() = default;

void FilterColumn::addKnobListener (juce::Slider::Listener* listener)
{
    for (auto& k : knobs)
        k.addListener (listener);
}

void FilterColumn::refresh (bool grunge)
{
    for (auto& k : knobs)
        k.showParameterValue();

    captions[resonance].setText (grunge ? "Grunge" : "Resonance", juce::dontSendNotification);
}

void FilterColumn::resized()
{
    ColumnPanel::resized();

    const int w = getWidth();
    titleLabel.setBounds (0, titleTop, w, captionHeight);

    for (int i = 0; i < numKnobs; ++i)
    {
        // Knob tops at 42, 192 and 342; with a 117-pixel column the last knob ends at 459, within
        // the 475-pixel height.
        const int top = firstKnobTop + knobPitch * i;
        captions[(size_t) i].setBounds (0, top - captionAboveKnob, w, captionHeight);
        knobs[(size_t) i].setBounds (0, top, w, w);
    }
}
