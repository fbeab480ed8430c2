// The dial, the text buttons and the fonts of the product's look.

#include "UiTestSupport.h"
#include "ui/ParameterSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using juce::AudioParameterFloatBrantix;
using uitest::brightest;
using uitest::drawDial;

// Three stops at travel 0.5, 0.8 and 1.0; the first dial test expects green arc pixels at travel
// 0.25 and 0.45 and yellow at 0.55 for a value of 0.6.
const BrantixLookAndFeel::ColourStops resonanceStops { { 0.5f, juce::Colour (0xff60b030) },
                                                       { 0.8f, juce::Colour (0xffffd820) },
                                                       { 1.0f, juce::Colour (0xffff4000) } };

// Green has to beat red by more than 0x18 and blue by more than 0x30. For the first stop,
// 0x60b030, that is 0x50 and 0x80 apart, so it passes.
bool isGreenish (juce::Colour c)
{
    return c.getGreen() > c.getRed() + 0x18 && c.getGreen() > c.getBlue() + 0x30;
}

// Red and green both high and within 0x20 of each other, and blue low. A grey or a pure green ring
// pixel fails the red or the closeness test.
bool isYellowish (juce::Colour c)
{
    return c.getRed() > 0x80 && c.getGreen() > 0x70 && c.getBlue() < 0x30
           && std::abs (c.getRed() - c.getGreen()) < 0x20;
}

// Range 0 to 100, default 0, shown as a percent. Each test makes its own, so no value carries over
// between tests.
std::unique_ptr<AudioParameterFloatBrantix> continuousParameter()
{
    return std::make_unique<AudioParameterFloatBrantix> ("c", "Continuous", 0.0f, 100.0f, 0.0f,
                                                         AudioParameterFloatBrantix::Percent, 0, "");
}

TEST (DialTest, ValueArcsFollowTheColourBandsUpToTheValue)
{
    BrantixLookAndFeel lookAndFeel;
    // Declared before the slider, so it is destroyed after the slider that holds its raw pointer.
    auto parameter = continuousParameter();
    ParameterSlider knob;
    knob.setParameter (parameter.get());
    lookAndFeel.setSliderColours (&knob, resonanceStops);

    // The same knob is drawn twice; the minimum drawing is the reference for a ring with no
    // coloured arc.
    const auto atSixty = drawDial (lookAndFeel, knob, 0.6f);
    const auto atMinimum = drawDial (lookAndFeel, knob, 0.0f);

    // On the arc's radius, away from the scale ticks at every tenth.
    EXPECT_TRUE (isGreenish (atSixty.at (0.25, 0.91))) << atSixty.at (0.25, 0.91).toDisplayString (true);
    EXPECT_TRUE (isGreenish (atSixty.at (0.45, 0.91))) << atSixty.at (0.45, 0.91).toDisplayString (true);
    // Together with the check at 0.45, this puts the change from green to yellow between travel
    // 0.45 and 0.55.
    EXPECT_TRUE (isYellowish (atSixty.at (0.55, 0.91))) << atSixty.at (0.55, 0.91).toDisplayString (true);

    // Beyond the value the ring looks exactly as with no arc at all.
    for (double travel : { 0.65, 0.75, 0.85, 0.95 })
        EXPECT_EQ (atSixty.at (travel, 0.91), atMinimum.at (travel, 0.91)) << "at " << travel;

    // At the minimum nothing is drawn in any band's colour.
    for (double travel = 0.0; travel <= 1.0; travel += 0.01)
    {
        const auto c = atMinimum.at (travel, 0.91);
        // The third test catches the orange-red end stop, which neither helper recognises.
        EXPECT_FALSE (isGreenish (c) || isYellowish (c) || c.getRed() > c.getGreen() + 0x40) << "at " << travel;
    }
}

TEST (DialTest, AKnobWithoutStopsDrawsNoArcAndLaterStopsAreIgnored)
{
    BrantixLookAndFeel lookAndFeel;
    auto parameter = continuousParameter();
    ParameterSlider plain, registered;
    plain.setParameter (parameter.get());
    registered.setParameter (parameter.get());
    lookAndFeel.setSliderColours (&registered, resonanceStops);

    const auto plainFull = drawDial (lookAndFeel, plain, 1.0f);
    EXPECT_FALSE (isGreenish (plainFull.at (0.25, 0.91)));

    // The first registration wins, and a knob that has been drawn keeps its empty entry.
    lookAndFeel.setSliderColours (&registered, { { 1.0f, juce::Colour (0xff30c0c0) } });
    // Registering `plain` after it has been drawn is ignored, as the empty entry below shows.
    lookAndFeel.setSliderColours (&plain, resonanceStops);
    EXPECT_EQ (lookAndFeel.sliderColourStops.at (&registered), resonanceStops);
    EXPECT_TRUE (lookAndFeel.sliderColourStops.at (&plain).empty());

    // Redrawing after the ignored registration must match the first drawing pixel for pixel.
    const auto plainAgain = drawDial (lookAndFeel, plain, 1.0f);
    EXPECT_EQ (plainAgain.at (0.25, 0.91), plainFull.at (0.25, 0.91));
    EXPECT_TRUE (isGreenish (drawDial (lookAndFeel, registered, 1.0f).at (0.25, 0.91)));
}

TEST (DialTest, PointerShowsTheValue)
{
    BrantixLookAndFeel lookAndFeel;
    auto parameter = continuousParameter();
    ParameterSlider knob;
    knob.setParameter (parameter.get());

    struct Case
    {
        float value;
        double lit, dark;
    };
    // Travel fractions at which the pointer should and should not be.
    const Case cases[] { { 0.0f, 0.0, 0.5 }, { 0.5f, 0.5, 0.0 }, { 1.0f, 1.0, 0.5 }, { 0.25f, 0.25, 0.75 } };

    for (const auto& c : cases)
    {
        const auto dial = drawDial (lookAndFeel, knob, c.value);
        // The pointer pixel must reach 0xe0 in its brightest channel, while the position away from
        // the pointer stays under 0xb0.
        EXPECT_GE (brightest (dial.at (c.lit, 0.52)), 0xe0) << "value " << c.value;
        EXPECT_LT (brightest (dial.at (c.dark, 0.52)), 0xb0) << "value " << c.value;
    }
}

TEST (DialTest, StrongTicksSitAtTheStepsOfTheKnob)
{
    BrantixLookAndFeel lookAndFeel;
    // Five choices give four steps, so the strong ticks are expected at travel 0, 0.25, 0.5, 0.75
    // and 1.
    AudioParameterFloatBrantix parameter ("ch", "Choice", 0, { "a", "b", "c", "d", "e" }, 10);
    ParameterSlider knob;
    knob.setParameter (&parameter);

    const auto dial = drawDial (lookAndFeel, knob, 0.0f);
    // The tick width is 4% of the radius; w is that width times about 1/√2.
    const double t = 0.04 * dial.radius;
    const double w = 0.707 * t;
    const double mid = dial.radius - t - 0.05 * dial.radius; // halfway along the tick

    const auto pixelOnTick = [&] (double travel)
    {
        // Ticks lie just left of the radial line: half a tick width across.
        const double angle = dial.startAngle + travel * (dial.endAngle - dial.startAngle);
        // The local point is rotated by the angle around the dial centre. At angle 0 it lands at
        // (cx − w/2, cy − mid), straight above the centre.
        const double x = -w / 2, y = -mid;
        return dial.image.getPixelAt ((int) std::floor (dial.cx + x * std::cos (angle) - y * std::sin (angle)),
                                      (int) std::floor (dial.cy + x * std::sin (angle) + y * std::cos (angle)));
    };

    for (double travel : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        EXPECT_LT (brightest (pixelOnTick (travel)), 0x0c) << "tick at " << travel;
    // Halfway between steps the ring must be lighter than 0x18, so only the step positions carry
    // strong ticks.
    for (double travel : { 0.125, 0.375, 0.625, 0.875 })
        EXPECT_GT (brightest (pixelOnTick (travel)), 0x18) << "no tick at " << travel;
}

TEST (DialTest, AnEmptyAreaDrawsNothing)
{
    BrantixLookAndFeel lookAndFeel;
    auto parameter = continuousParameter();
    ParameterSlider knob;
    knob.setParameter (parameter.get());

    // The image starts cleared, so any drawn pixel would show as non-zero alpha.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    // The width is 0, so the area is empty even though the height is 10 and the value is 0.5.
    lookAndFeel.drawRotarySlider (g, 5, 5, 0, 10, 0.5f, 1.0f, 5.0f, knob);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (TextButtonLookTest, TextIsWhiteWhenDisabledAndGreyWhenEnabled)
{
    BrantixLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::TextButton button ("Randomize");
    // A parent is needed so the last check can disable the button only through it.
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 97, 28);

    const auto brightestText = [&]
    {
        juce::Image image (juce::Image::ARGB, 97, 28, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        lookAndFeel.drawButtonText (g, button, false, false);

        int top = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 97; ++x)
                top = std::max (top, brightest (image.getPixelAt (x, y)));
        return top;
    };

    // Enabled text peaks at exactly 0xa0.
    EXPECT_EQ (brightestText(), 0xa0);
    button.setEnabled (false);
    EXPECT_GE (brightestText(), 0xf0);
    button.setEnabled (true);
    // The button's own flag is back on, so the white text here comes only from the disabled
    // parent.
    parent.setEnabled (false);
    EXPECT_GE (brightestText(), 0xf0);
}

TEST (TextButtonLookTest, FlatBlockWithAHardShadowThatThePressMovesTowards)
{
    BrantixLookAndFeel lookAndFeel;
    juce::TextButton button ("x");
    button.setBounds (0, 0, 40, 20);

    for (bool down : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        // Drawn highlighted, once up and once down, with red as the suggested colour, which the
        // checks show is not used for the face.
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, true, down);

        // The bottom-right corner is the hard black shadow in both states.
        EXPECT_EQ (image.getPixelAt (39, 19), juce::Colour (0xff000000)) << down;
        // When pressed, the grey face has moved onto the pixel that was shadow.
        EXPECT_EQ (image.getPixelAt (38, 18), juce::Colour (down ? 0xff505050 : 0xff000000)) << down;
        EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff505050)) << down;
        // When pressed, the face's move leaves the top-left corner transparent.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), down ? 0 : 0xff) << down;
    }
}

TEST (TypefaceTest, DefaultTextUsesTheRequestedTypefaceOrItsStandIn)
{
    BrantixLookAndFeel lookAndFeel;
    const auto resolved = BrantixLookAndFeel::resolvedTypefaceName();

    // The project's set-up installs the stand-in, so one of the two is always there.
    EXPECT_TRUE (resolved == BrantixLookAndFeel::typefaceName || resolved == BrantixLookAndFeel::standInTypefaceName)
        << resolved;

    // A font built from just a height must resolve to the typeface the look reports.
    const juce::Font font (14.4f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), resolved);

    // Text in the default font actually shows.
    juce::Image image (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Frequency", 0, 0, 120, 24, juce::Justification::centred);
    }
    int inked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            inked += brightest (image.getPixelAt (x, y)) > 0x80 ? 1 : 0;
    // More than 40 pixels brighter than 0x80 counts as visible text, so a typeface that draws no
    // glyphs fails.
    EXPECT_GT (inked, 40);
}

} // namespace
