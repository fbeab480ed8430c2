/*
 * Builds the panel common to all columns: a filled rounded rectangle that resized stretches over
 * the whole component, and a helper that gives a caption its text and justification and adds it.
 * The two arc tables are colour stops that subclasses register with the look and feel.
 */
#include "ui/ColumnPanel.h"

const BrantixLookAndFeel::ColourStops ColumnPanel::cyanArc { { 1.0f, juce::Colour (0xff30c0c0) } };
// Green up to half the travel, yellow up to 0.8, orange-red to the end.
const BrantixLookAndFeel::ColourStops ColumnPanel::resonanceArc { { 0.5f, juce::Colour (0xff60b030) },
                                                                  { 0.8f, juce::Colour (0xffffd820) },
                                                                  { 1.0f, juce::Colour (0xffff4000) } };

ColumnPanel::ColumnPanel()
{
    constexpr float cornerRadius = 6.0f;
    background.setCornerSize ({ cornerRadius, cornerRadius });
    background.setFill (juce::Colour (0xff303030));
    background.setStrokeThickness (0.0f);
    addAndMakeVisible (background);
}

ColumnPanel::~ColumnPanel() = default;

void ColumnPanel::resized()
{
    background.setRectangle (getLocalBounds().toFloat());
}

void ColumnPanel::addCaption (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    addAndMakeVisible (label);
}
