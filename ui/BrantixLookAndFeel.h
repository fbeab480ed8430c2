#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

// The product's look: dark dials with scale ticks, coloured value arcs, a
// shaded cap and a light pointer; flat grey text buttons with a hard shadow.
class BrantixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // End position (fraction 0..1 of the rotary travel) to arc colour.
    using ColourStops = std::map<float, juce::Colour>;

    // The typeface asked for by name, and the one that stands in for it
    // where it is not installed.
    static constexpr const char* typefaceName = "Microsoft Sans Serif";
    static constexpr const char* standInTypefaceName = "Liberation Sans";

    BrantixLookAndFeel();
    ~BrantixLookAndFeel() override;

    // Registers the value-arc colours of a slider. The first registration
    // wins; a slider that has been drawn before keeps its (empty) entry.
    void setSliderColours (const juce::Slider* slider, const ColourStops& stops);

    // The travel fractions at which the dial of this slider shows scale ticks.
    static std::vector<float> scaleTickPositions (const juce::Slider& slider);

    // The family that the default sans-serif font resolves to on this machine:
    // the requested typeface where installed, otherwise the stand-in where
    // installed, otherwise empty (the framework's own choice).
    static juce::String resolvedTypefaceName();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    std::map<const juce::Slider*, ColourStops> sliderColourStops;
    float buttonFontHeight = 18.0f;

private:
    struct Dial
    {
        double cx, cy, radius, thickness;
        float tickLength;
        float startAngle, endAngle;
    };

    static void drawScaleTicks (juce::Graphics&, const juce::Slider&, const Dial&, bool strong);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrantixLookAndFeel)
};
