// The knob's binding to its parameter: range, steps, ticks, text, dragging
// and the return to the default.

#include "UiTestSupport.h"
#include "ui/ParameterSlider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using juce::AudioParameterFloatBrantix;
using Mode = AudioParameterFloatBrantix::DisplayMode;

// One knob setup: a factory for the parameter, and the maximum, interval and tick positions the
// knob must take from it.
struct RangeCase
{
    const char* what;
    std::function<std::unique_ptr<AudioParameterFloatBrantix>()> make;
    double maximum, interval;
    std::vector<float> ticks;
};

// Eleven ticks at 0, 0.1, …, 1.0.
std::vector<float> tenths()
{
    std::vector<float> t;
    for (int i = 0; i <= 10; ++i)
        t.push_back (i / 10.0f);
    return t;
}

TEST (ParameterSliderTest, RangeStepsAndTicksComeFromTheParameter)
{
    std::vector<float> sixteenths;
    for (int i = 0; i <= 16; ++i)
        sixteenths.push_back (i / 16.0f);

    // For list parameters the knob's value is the index divided by (steps − 1). For example, five
    // entries over ten steps end at 4/9 with an interval of 1/9, and seventeen over seventeen end
    // at 16/16 with an interval of 1/16. With a hundred steps the interval is 0.01.
    const RangeCase cases[] {
        { "continuous",
          [] { return std::make_unique<AudioParameterFloatBrantix> ("a", "A", 0.0f, 1.0f, 0.5f, Mode::Percent, 0, ""); },
          1.0, 0.0, tenths() },
        { "five entries over ten steps",
          [] { return std::make_unique<AudioParameterFloatBrantix> ("b", "B", 0, std::vector<std::string> { "1", "2", "3", "4", "5" }, 10); },
          4.0 / 9.0, 1.0 / 9.0, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
        { "a hundred steps",
          [] { return std::make_unique<AudioParameterFloatBrantix> ("c", "C", 0.0f, 100.0f, 0.5f, Mode::Percent, 100, ""); },
          1.0, 0.01, tenths() },
        { "seventeen entries over seventeen steps",
          [] { return std::make_unique<AudioParameterFloatBrantix> ("d", "D", 0, std::vector<std::string> (17, "x"), 17); },
          1.0, 1.0 / 16.0, sixteenths },
        { "two entries over ten steps (a step beyond 0.79 of the range)",
          [] { return std::make_unique<AudioParameterFloatBrantix> ("e", "E", 0, std::vector<std::string> { "off", "on" }, 10); },
          1.0 / 9.0, 1.0 / 9.0, tenths() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto parameter = c.make();
        ParameterSlider knob;
        knob.setParameter (parameter.get());

        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.0);
        // The knob always starts at 0. Its end and step come from the parameter.
        EXPECT_NEAR (knob.getMaximum(), c.maximum, 1e-12);
        EXPECT_NEAR (knob.getInterval(), c.interval, 1e-12);

        // The tick positions come from the look-and-feel helper, which reads them from the knob.
        const auto ticks = BrantixLookAndFeel::scaleTickPositions (knob);
        ASSERT_EQ (ticks.size(), c.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR (ticks[i], c.ticks[i], 1e-5) << "tick " << i;
    }
}

TEST (ParameterSliderTest, ChoiceKnobsStopAtTheirEntriesAndShowTheEntryText)
{
    AudioParameterFloatBrantix parameter ("b", "B", 0, { "bypass", "6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct" },
                                          10);
    ParameterSlider knob;
    knob.setParameter (&parameter);

    // 0.3 snaps to the nearest ninth: 0.3 × 9 = 2.7, which rounds to 3, giving 3/9. A value of 0.9
    // lies past the last entry and stops at 4/9.
    knob.setValue (0.3, juce::dontSendNotification);
    EXPECT_NEAR (knob.getValue(), 3.0 / 9.0, 1e-12);
    knob.setValue (0.9, juce::dontSendNotification);
    EXPECT_NEAR (knob.getValue(), 4.0 / 9.0, 1e-12);

    for (double v : { 0.0, 1.0 / 9.0, 2.0 / 9.0, 4.0 / 9.0 })
        EXPECT_EQ (knob.getTextFromValue (v).toStdString(), parameter.getTextForValue ((float) v));
    EXPECT_EQ (knob.getTextFromValue (2.0 / 9.0), "12 dB/oct");

    // The value shows as text below the knob, open for typing.
    EXPECT_TRUE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
}

TEST (ParameterSliderTest, ContinuousKnobsAreNotQuantised)
{
    auto parameter = std::make_unique<AudioParameterFloatBrantix> ("a", "A", 0.0f, 1.0f, 0.5f, Mode::Percent, 0, "");
    ParameterSlider knob;
    knob.setParameter (parameter.get());
    // With no steps, an arbitrary value is kept exactly.
    knob.setValue (0.123456789, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.123456789);
}

TEST (ParameterSliderTest, UpwardDragCoversTheRangeIn250PixelsOr1250WithAltOrShift)
{
    struct Case
    {
        int modifier;
        float pixels;
        double expected;
    };
    constexpr int alt = juce::ModifierKeys::altModifier, shift = juce::ModifierKeys::shiftModifier;
    // Without a modifier, 250 px cover the whole range, so 125 px give 0.5. With Alt or Shift,
    // 1250 px do, so 250 px give 250 / 1250 = 0.2 and 625 px give 0.5. A drag downward of 50 px
    // stops at 0.
    const Case cases[] { { 0, 250.0f, 1.0 },      { 0, 125.0f, 0.5 },      { alt, 250.0f, 0.2 },
                         { alt, 1250.0f, 1.0 },   { 0, -50.0f, 0.0 },      { shift, 250.0f, 0.2 },
                         { shift, 625.0f, 0.5 },  { alt | shift, 250.0f, 0.2 } };

    AudioParameterFloatBrantix parameter ("a", "A", 0.0f, 100.0f, 0.0f, Mode::Percent, 0, "");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "modifier " << c.modifier << ", " << c.pixels << " px");
        ParameterSlider knob;
        knob.setParameter (&parameter);
        // The drag starts near the centre of a 117 px knob.
        knob.setBounds (0, 0, 117, 117);

        const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | c.modifier);
        const juce::Point<float> start (58.0f, 60.0f);
        const auto end = start.translated (0.0f, -c.pixels);

        // The global modifier state is set to match the events and then reset, so it does not
        // carry over into the next case.
        juce::ModifierKeys::currentModifiers = mods;
        knob.mouseDown (uitest::mouseEvent (knob, start, start, mods));
        knob.mouseDrag (uitest::mouseEvent (knob, end, start, mods));
        knob.mouseUp (uitest::mouseEvent (knob, end, start, mods.withoutMouseButtons()));
        juce::ModifierKeys::currentModifiers = {};

        EXPECT_NEAR (knob.getValue(), c.expected, 1e-9);
    }
}

TEST (ParameterSliderTest, DoubleClickOrCtrlClickReturnsToTheDefault)
{
    // The default is 0.3 in normalised terms. Both gestures below must bring the knob back to it
    // from 0.9.
    AudioParameterFloatBrantix parameter ("a", "A", 0.0f, 100.0f, 0.3f, Mode::Percent, 1000, "");
    ParameterSlider knob;
    knob.setParameter (&parameter);
    knob.setBounds (0, 0, 117, 117);
    const juce::Point<float> at (58.0f, 60.0f);

    knob.setValue (0.9, juce::dontSendNotification);
    knob.mouseDoubleClick (uitest::mouseEvent (knob, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (knob.getValue(), 0.3, 1e-9);

    knob.setValue (0.9, juce::dontSendNotification);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // A press and release with Ctrl, with no drag between them, counts as a click.
    knob.mouseDown (uitest::mouseEvent (knob, at, at, ctrl));
    knob.mouseUp (uitest::mouseEvent (knob, at, at, ctrl.withoutMouseButtons()));
    EXPECT_NEAR (knob.getValue(), 0.3, 1e-9);
}

TEST (ParameterSliderTest, ADefaultBeyondTheLastEntryLeavesTheValueAlone)
{
    // Default index 6 of a three-entry list lies past the knob's end at 2/9.
    AudioParameterFloatBrantix parameter ("b", "B", 6, { "x", "y", "z" }, 10);
    ParameterSlider knob;
    knob.setParameter (&parameter);
    // The knob is given bounds so the double-click lands inside it.
    knob.setBounds (0, 0, 117, 117);
    const juce::Point<float> at (58.0f, 60.0f);

    knob.setValue (1.0 / 9.0, juce::dontSendNotification);
    knob.mouseDoubleClick (uitest::mouseEvent (knob, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    // The knob's value stays at 1/9 instead of jumping to a value it cannot reach.
    EXPECT_NEAR (knob.getValue(), 1.0 / 9.0, 1e-12);
}

TEST (ParameterSliderTest, AnUnboundKnobIsHarmless)
{
    ParameterSlider knob;
    EXPECT_EQ (knob.getParameter(), nullptr);
    // Setting a value on a knob with no parameter must not fail, and the knob keeps its rotary
    // style.
    knob.setValue (0.5);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
}
} // namespace
