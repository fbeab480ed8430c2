#pragma once

#include "ui/BrantixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One column of the editor: a dark panel with rounded corners that lays out
// its own children. Every column has the same size.
class ColumnPanel : public juce::Component
{
public:
    static constexpr int width = 117;
    static constexpr int height = 475;
    static constexpr int gap = 10;  // between the columns, and below them
    static constexpr int captionHeight = 17;
    static constexpr int titleTop = gap / 2;

    // The value-arc colours of the frequency, mode and LFO rate and shape
    // knobs, and of the resonance knobs.
    static const BrantixLookAndFeel::ColourStops cyanArc;
    static const BrantixLookAndFeel::ColourStops resonanceArc;

    ColumnPanel();
    ~ColumnPanel() override;

    void resized() override;

protected:
    // Gives a caption its text and adds it above the children added so far.
    void addCaption (juce::Label& label, const juce::String& text,
                     juce::Justification justification = juce::Justification::centred);

private:
    juce::DrawableRectangle background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnPanel)
};
