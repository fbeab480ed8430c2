// The parameter class on its own: value texts and choice decoding.

#include "HostFacing.h"
#include "parameters/AudioParameterFloatBrantix.h"
#include "parameters/ParameterSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{

using parameter_test::host;
using parameter_test::setValue;

using Param = juce::AudioParameterFloatBrantix;

// Five choice entries for the choice tests; index 0 is "bypass" and the last index is 4, so any
// grid point that decodes to 5 or more has no entry.
const std::vector<std::string> slopes { "bypass", "6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct" };

// Builds a continuous parameter over [start, end] in the given display mode, with 100 as its step
// count. An empty unit keeps the mode's own unit, which is where the "Hz" and "%" in the table
// rows below come from.
std::unique_ptr<Param> continuous (int mode, float start, float end, const std::string& unit = {})
{
    return std::make_unique<Param> ("p", "P", start, end, 0.0f, mode, 100, unit);
}

// One table row: a display mode, the real range, a normalised value passed to getTextForValue, and
// the exact text expected, including any padding and the trailing space before the unit.
struct TextCase
{
    int mode;
    float start, end;
    float value;
    const char* expected;
};

// Found by argument-dependent lookup because it shares the anonymous namespace with TextCase, so a
// failing row prints as mode, range, value and expected text instead of raw bytes.
void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << " [" << c.start << ", " << c.end << "] at " << c.value << " -> \"" << c.expected
        << "\"";
}

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P (ValueText, MatchesDisplayRule)
{
    const auto c = GetParam();
    // A fresh parameter for each row, so no row's value or state carries into the next.
    const auto p = continuous (c.mode, c.start, c.end);
    EXPECT_EQ (p->getTextForValue (c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ValueText,
    ::testing::Values (
        // Frequency: decimals by size, kilo above 1000.
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.0f, "5.0 Hz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.25f, "47 Hz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.5f, "447 Hz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.75f, "4.2 kHz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.9f, "16.3 kHz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.95f, "26 kHz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 1.0f, "40 kHz" },
        // Below 0.3 Hz the period, rounded: tenths of a second, then whole seconds.
        TextCase { Param::Frequency, 0.1f, 1.0f, 0.5f, "0.32 Hz" },
        TextCase { Param::Frequency, 0.1f, 1.0f, 0.47f, "3.4 sec" },    // 0.295 Hz
        TextCase { Param::Frequency, 0.1f, 1.0f, 0.0f, "10 sec" },
        TextCase { Param::Frequency, 0.01f, 1.0f, 0.0f, "100 sec" },
        // Percent rounds x * 100 in single precision, half away from zero.
        TextCase { Param::Percent, 0.0f, 100.0f, 0.05f, "5 %" },
        TextCase { Param::Percent, 0.0f, 100.0f, 1.0f, "100 %" },
        TextCase { Param::Percent, 0.0f, 100.0f, 0.005f, "1 %" },
        TextCase { Param::Percent, 0.0f, 100.0f, 0.015f, "2 %" },
        // Bipolar: whole numbers over wide ranges, tenths over narrow ones.
        TextCase { Param::Bipolar, -100.0f, 100.0f, 0.5f, "  0 " },
        TextCase { Param::Bipolar, -100.0f, 100.0f, 0.75f, "+50 " },
        TextCase { Param::Bipolar, -100.0f, 100.0f, 0.25f, "-50 " },
        TextCase { Param::Bipolar, -100.0f, 100.0f, 0.4975f, "-1 " },   // -0.5 goes away from zero
        TextCase { Param::Bipolar, -1024.0f, 1024.0f, 1.0f, "+1024 " },
        TextCase { Param::Bipolar, -5.0f, 5.0f, 0.505f, "  0.0 " },
        TextCase { Param::Bipolar, -5.0f, 5.0f, 0.6f, "+1.0 " },
        TextCase { Param::Bipolar, -5.0f, 5.0f, 0.38f, "-1.2 " },
        TextCase { Param::Bipolar, -50.0f, 50.0f, 0.5f, "  0 " },
        // Unknown modes show the plain normalised value.
        TextCase { 0, 0.0f, 1.0f, 0.25f, "0.250 " },
        TextCase { 42, -5.0f, 5.0f, 1.0f, "1.000 " }));

// The explicit unit is stored in unitLabel and printed after the value's trailing space. The
// 26-letter unit keeps only its first 19 letters, "abcdefghijklmnopqrs".
TEST (ValueText, ExplicitUnitReplacesTheDefaultAndIsCutAt19Bytes)
{
    EXPECT_EQ (continuous (Param::Frequency, 5.0f, 40000.0f, "Hz")->unitLabel, "Hz");
    EXPECT_EQ (continuous (Param::Percent, 0.0f, 100.0f, "pct")->getTextForValue (0.5f), "50 pct");
    EXPECT_EQ (continuous (Param::Bipolar, -100.0f, 100.0f, "st")->getTextForValue (0.5f), "  0 st");
    EXPECT_EQ (continuous (Param::Bipolar, -100.0f, 100.0f, "abcdefghijklmnopqrstuvwxyz")->getTextForValue (0.75f),
               "+50 abcdefghijklmnopqrs");
}

TEST (ValueText, HostSeesTheTextWithoutALabel)
{
    // Default unit, so the texts below carry "Hz" or "kHz" themselves.
    const auto p = continuous (Param::Frequency, 5.0f, 40000.0f);
    // The unit is part of the value text, so the label the host gets is empty and a host that
    // shows both prints the unit only once.
    EXPECT_EQ (p->getLabel(), "");
    EXPECT_EQ (host (*p).getText (0.25f, 4), "47 Hz") << "the host's length limit is not applied";
    setValue (*p, 0.75f);
    EXPECT_EQ (p->getCurrentValueAsText(), "4.2 kHz");
    // Round trip through the host: text typed in the shown unit is parsed to a normalised value,
    // and that value prints as the same text.
    EXPECT_EQ (host (*p).getText (host (*p).getValueForText ("440 Hz"), 0), "440 Hz") << "typed in the shown unit";
}

TEST (ChoiceText, EntriesGridPointsAndEmptyList)
{
    // A choice parameter: the third argument is the index its default sits on (see the default
    // test below), and 10 is the number of grid points. A value v decodes to index round(v * 9);
    // for example, 2/9 gives 2, which is "12 dB/oct".
    const Param p ("hp_mode", "Highpass mode", 2, slopes, 10);
    EXPECT_EQ (p.getTextForValue (2.0f / 9.0f), "12 dB/oct");
    EXPECT_EQ (p.getTextForValue (0.0f), "bypass");
    EXPECT_EQ (p.getTextForValue (4.0f / 9.0f), "48 dB/oct");
    // 5/9 decodes to index 5, one past the five entries, and 1.0 decodes to 9; neither has an
    // entry, so the text is empty.
    EXPECT_EQ (p.getTextForValue (5.0f / 9.0f), "") << "grid point past the last entry";
    EXPECT_EQ (p.getTextForValue (1.0f), "");
    EXPECT_EQ (p.getLabel(), "");

    // With an empty list, every value shows the same warning text instead of an entry.
    const Param empty ("e", "E", 0, {}, 10);
    EXPECT_EQ (empty.getTextForValue (0.0f), "Modes not set!");
    EXPECT_EQ (empty.getTextForValue (1.0f), "Modes not set!");

    // With one grid point, v * (1 - 1) is 0 for every v, so even 1.0 decodes to entry 0.
    const Param oneStep ("o", "O", 3, slopes, 1);
    EXPECT_EQ (oneStep.getTextForValue (1.0f), "bypass") << "a grid of one point always decodes entry 0";
}

TEST (ChoiceConstructor, DefaultSitsOnTheGrid)
{
    // The default index 1 on 30 grid points becomes the normalised 1 / (30 - 1) = 1/29. That is
    // both the stored default and the starting value. A choice always gets the range 0..1 and no
    // unit.
    Param p ("s", "S", 1, { "a", "b" }, 30);
    EXPECT_EQ (p.displayMode, Param::Choice);
    EXPECT_EQ (p.defaultValue, 1.0f / 29.0f);
    EXPECT_EQ (p.get(), 1.0f / 29.0f);
    EXPECT_EQ (host (p).getDefaultValue(), 1.0f / 29.0f);
    EXPECT_EQ (p.rangeStart, 0.0f);
    EXPECT_EQ (p.rangeEnd, 1.0f);
    EXPECT_EQ (p.unitLabel, "");

    // With one grid point or none there is nothing to divide by, so the default is 0 whatever
    // index is asked for.
    EXPECT_EQ (Param ("s", "S", 3, { "a" }, 1).defaultValue, 0.0f);
    EXPECT_EQ (Param ("s", "S", 3, { "a" }, 0).defaultValue, 0.0f);
}

// One row: the grid size, the normalised value set through the host, and the index getChoiceIndex
// must return.
struct IndexCase
{
    int numSteps;
    float value;
    int expected;
};

class ChoiceIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P (ChoiceIndex, RoundsHalfAwayFromZero)
{
    const auto c = GetParam();
    Param p ("c", "C", 0, slopes, c.numSteps);
    setValue (p, c.value);
    EXPECT_EQ (p.getChoiceIndex(), c.expected) << c.numSteps << " steps at " << c.value;
}

INSTANTIATE_TEST_SUITE_P (Table, ChoiceIndex,
                          ::testing::Values (IndexCase { 10, 2.0f / 9.0f, 2 },
                                             IndexCase { 10, 1.0f, 9 },   // not limited to the list
                                             IndexCase { 30, 5.0f / 29.0f, 5 },
                                             IndexCase { 17, 1.0f, 16 },
                                             IndexCase { 3, 0.25f, 1 },    // 0.5 goes up
                                             IndexCase { 5, 0.375f, 2 },   // 1.5 goes up
                                             IndexCase { 5, 0.37f, 1 },
                                             IndexCase { 10, 0.0f, 0 },
                                             IndexCase { 1, 1.0f, 0 },
                                             IndexCase { 0, 1.0f, 0 }));

TEST (ChoiceIndex, ZeroForContinuousParameters)
{
    // Percent mode with 10 steps; only choice parameters decode an index, so even 1.0 gives 0.
    Param p ("f", "F", 0.0f, 1.0f, 0.0f, Param::Percent, 10, {});
    setValue (p, 1.0f);
    EXPECT_EQ (p.getChoiceIndex(), 0);
}

TEST (ChoiceIndex, NotANumberDecodesAsFirstEntry)
{
    Param p ("c", "C", 2, slopes, 10);
    // A NaN value decodes to index 0 on a choice ("bypass") and shows as "0 %" on a percent
    // parameter.
    setValue (p, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.getChoiceIndex(), 0);
    EXPECT_EQ (p.getTextForValue (std::numeric_limits<float>::quiet_NaN()), "bypass");
    EXPECT_EQ (continuous (Param::Percent, 0.0f, 100.0f)->getTextForValue (std::numeric_limits<float>::quiet_NaN()),
               "0 %");
}

// The speed knob shows the rate the engine runs, 0.02 * 1000^v Hz, down to a
// cycle of 50 seconds.
TEST (ValueText, LfoSpeedShowsTheFreeRunningRate)
{
    // Looks up the registered speed entry by id; a null result stops the test before it is
    // dereferenced. The reference dynamic_cast throws std::bad_cast if the built parameter is not
    // this class.
    const auto* entry = brantix::findParameter ("lfo1_speed");
    ASSERT_NE (entry, nullptr);
    const auto p = brantix::makeParameter (*entry);
    const auto& speed = dynamic_cast<const Param&> (*p);

    // From 0.02 * 1000^v: v = 0 gives 0.02 Hz, a 50-second cycle; v = 1/3 gives 0.2 Hz, shown as
    // "5.0 sec"; v = 0.4 gives about 0.317 Hz, shown as "0.32 Hz"; v = 1 gives 20 Hz.
    const std::pair<float, const char*> cases[] {
        { 0.0f, "50 sec" },   { 0.2f, "13 sec" },   { 1.0f / 3.0f, "5.0 sec" }, { 0.39f, "3.4 sec" },
        { 0.4f, "0.32 Hz" },  { 0.5f, "0.63 Hz" },  { 2.0f / 3.0f, "2.00 Hz" }, { 0.8f, "5.0 Hz" },
        { 1.0f, "20.0 Hz" },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ (speed.getTextForValue (value), expected) << "at " << value;
}

} // namespace
