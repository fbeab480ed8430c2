// The parameter class on its own: value texts, choice decoding, change watch.

#include "HostFacing.h"
#include "parameters/AudioParameterFloatBrantix.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{

using parameter_test::host;
using parameter_test::setValue;

using Param = juce::AudioParameterFloatBrantix;

const std::vector<std::string> slopes { "bypass", "6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct" };

std::unique_ptr<Param> continuous (int mode, float start, float end, const std::string& unit = {})
{
    return std::make_unique<Param> ("p", "P", start, end, 0.0f, mode, 100, unit);
}

struct TextCase
{
    int mode;
    float start, end;
    float value;
    const char* expected;
};

void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << " [" << c.start << ", " << c.end << "] at " << c.value << " -> \"" << c.expected
        << "\"";
}

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P (ValueText, MatchesDisplayRule)
{
    const auto c = GetParam();
    const auto p = continuous (c.mode, c.start, c.end);
    EXPECT_EQ (p->getTextForValue (c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ValueText,
    ::testing::Values (
        // Frequency: decimals by size, kilo above 1000, period below 0.3 Hz.
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.0f, "5.0 Hz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.25f, "47 Hz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.5f, "447 Hz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.75f, "4.2 kHz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.9f, "16.3 kHz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 0.95f, "26 kHz" },
        TextCase { Param::Frequency, 5.0f, 40000.0f, 1.0f, "40 kHz" },
        TextCase { Param::Frequency, 0.2f, 20.0f, 0.5f, "2.00 Hz" },
        TextCase { Param::Frequency, 0.2f, 20.0f, 1.0f, "20.0 Hz" },
        TextCase { Param::Frequency, 0.2f, 20.0f, 0.073f, "3 sec" },   // 0.28 Hz
        TextCase { Param::Frequency, 0.2f, 20.0f, 0.0f, "5 sec" },
        TextCase { Param::Frequency, 0.001f, 1.0f, 0.0f, "16 minutes" },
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
        // Gains, amounts, octaves, ratio.
        TextCase { Param::GainDb10, 0.0f, 1.0f, 1.0f, "+10.0 dB" },
        TextCase { Param::GainDb10, 0.0f, 1.0f, 0.5f, "-8.1 dB" },
        TextCase { Param::GainDb10, 0.0f, 1.0f, 0.0f, "OFF" },
        TextCase { Param::GainDb18, 0.0f, 1.0f, 0.5f, "+0.0 dB" },
        TextCase { Param::GainDb18, 0.0f, 1.0f, 1.0f, "+18.1 dB" },
        TextCase { Param::GainDb18, 0.0f, 1.0f, 0.0f, "OFF" },
        TextCase { Param::CubicAmount, -10.0f, 10.0f, 1.0f, "+10.0 " },
        TextCase { Param::CubicAmount, -10.0f, 10.0f, 0.5f, "-7.5 " },
        TextCase { Param::CubicAmount, -10.0f, 10.0f, 0.0f, "OFF" },
        TextCase { Param::Octaves, 0.0f, 1.0f, 1.0f, "5.0 oct" },
        TextCase { Param::Octaves, 0.0f, 1.0f, 0.0f, "0.1 oct" },
        TextCase { Param::Ratio, 1.0f, 20.0f, 0.0f, "1.0:1" },
        TextCase { Param::Ratio, 1.0f, 20.0f, 0.25f, "1.9:1" },
        TextCase { Param::Ratio, 1.0f, 20.0f, 1.0f, "20:1" },
        TextCase { Param::Signed15, 0.0f, 1.0f, 0.5f, "+7.5 " },
        TextCase { Param::Signed15, 0.0f, 1.0f, 0.0f, "+0.0 " },
        TextCase { Param::LogValue, 1.0f, 1000.0f, 0.0f, "1.00 " },
        TextCase { Param::LogValue, 1.0f, 1000.0f, 0.5f, "32 " },
        TextCase { Param::LogValue, 0.01f, 10000.0f, 0.0f, "0.01 " },
        // exp (ln 0.001) in single precision lands just under a millisecond.
        TextCase { Param::TimeSpan, 0.001f, 100000.0f, 0.0f, "999 micros" },
        TextCase { Param::TimeSpan, 0.001f, 100000.0f, 1.0f, "1 day" },
        // Unknown modes show the plain normalised value.
        TextCase { 0, 0.0f, 1.0f, 0.25f, "0.250 " },
        TextCase { 42, -5.0f, 5.0f, 1.0f, "1.000 " }));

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
    const auto p = continuous (Param::Frequency, 5.0f, 40000.0f);
    EXPECT_EQ (p->getLabel(), "");
    EXPECT_EQ (host (*p).getText (0.25f, 4), "47 Hz") << "the host's length limit is not applied";
    setValue (*p, 0.75f);
    EXPECT_EQ (p->getCurrentValueAsText(), "4.2 kHz");
    EXPECT_EQ (host (*p).getText (host (*p).getValueForText ("440 Hz"), 0), "440 Hz") << "typed in the shown unit";
}

TEST (ChoiceText, EntriesGridPointsAndEmptyList)
{
    const Param p ("hp_mode", "Highpass mode", 2, slopes, 10);
    EXPECT_EQ (p.getTextForValue (2.0f / 9.0f), "12 dB/oct");
    EXPECT_EQ (p.getTextForValue (0.0f), "bypass");
    EXPECT_EQ (p.getTextForValue (4.0f / 9.0f), "48 dB/oct");
    EXPECT_EQ (p.getTextForValue (5.0f / 9.0f), "") << "grid point past the last entry";
    EXPECT_EQ (p.getTextForValue (1.0f), "");
    EXPECT_EQ (p.getLabel(), "");

    const Param empty ("e", "E", 0, {}, 10);
    EXPECT_EQ (empty.getTextForValue (0.0f), "Modes not set!");
    EXPECT_EQ (empty.getTextForValue (1.0f), "Modes not set!");

    const Param oneStep ("o", "O", 3, slopes, 1);
    EXPECT_EQ (oneStep.getTextForValue (1.0f), "bypass") << "a grid of one point always decodes entry 0";
}

TEST (ChoiceConstructor, DefaultSitsOnTheGrid)
{
    Param p ("s", "S", 1, { "a", "b" }, 30);
    EXPECT_EQ (p.displayMode, Param::Choice);
    EXPECT_EQ (p.defaultValue, 1.0f / 29.0f);
    EXPECT_EQ (p.get(), 1.0f / 29.0f);
    EXPECT_EQ (host (p).getDefaultValue(), 1.0f / 29.0f);
    EXPECT_EQ (p.rangeStart, 0.0f);
    EXPECT_EQ (p.rangeEnd, 1.0f);
    EXPECT_EQ (p.unitLabel, "");

    EXPECT_EQ (Param ("s", "S", 3, { "a" }, 1).defaultValue, 0.0f);
    EXPECT_EQ (Param ("s", "S", 3, { "a" }, 0).defaultValue, 0.0f);
}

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
    Param p ("f", "F", 0.0f, 1.0f, 0.0f, Param::Percent, 10, {});
    setValue (p, 1.0f);
    EXPECT_EQ (p.getChoiceIndex(), 0);
}

TEST (ChoiceIndex, NotANumberDecodesAsFirstEntry)
{
    Param p ("c", "C", 2, slopes, 10);
    setValue (p, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.getChoiceIndex(), 0);
    EXPECT_EQ (p.getTextForValue (std::numeric_limits<float>::quiet_NaN()), "bypass");
    EXPECT_EQ (continuous (Param::Percent, 0.0f, 100.0f)->getTextForValue (std::numeric_limits<float>::quiet_NaN()),
               "0 %");
}

TEST (HasChanged, ReportsEachNewValueOnce)
{
    Param p ("c", "C", 0.0f, 1.0f, 0.5f, Param::Percent, 10, {});
    EXPECT_TRUE (p.hasChanged()) << "first check after construction";
    EXPECT_EQ (p.lastValue, 0.5f);
    EXPECT_FALSE (p.hasChanged());

    setValue (p, 0.5f);
    EXPECT_FALSE (p.hasChanged()) << "same value written again";

    setValue (p, 0.25f);
    EXPECT_TRUE (p.hasChanged());
    EXPECT_FALSE (p.hasChanged());

    setValue (p, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (p.hasChanged()) << "NaN never reports a change";
    EXPECT_EQ (p.lastValue, 0.25f);
}

struct SpanCase
{
    double seconds;
    const char* expected;
};

class TimeSpanText : public ::testing::TestWithParam<SpanCase> {};

TEST_P (TimeSpanText, LargestWholeUnitOnly)
{
    EXPECT_EQ (Param::formatTimeSpan (GetParam().seconds), GetParam().expected) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P (Table, TimeSpanText,
                          ::testing::Values (SpanCase { 0.25, "250 ms" },
                                             SpanCase { 3.3, "3 sec" },
                                             SpanCase { 1.0, "1 sec" },
                                             SpanCase { 90.0, "1 minute" },
                                             SpanCase { 150.0, "2 minutes" },
                                             SpanCase { 4000.0, "1 hour" },
                                             SpanCase { 86400.0 * 3, "3 days" },
                                             SpanCase { 3000000.0, "1 month" },
                                             SpanCase { 31536000.0 * 2.5, "2 years" },
                                             SpanCase { 0.0015, "1 ms" },
                                             SpanCase { 0.000001, "1 micros" },
                                             SpanCase { 0.0000025, "2 micros" },
                                             // Under a microsecond no unit reaches 1.
                                             SpanCase { 0.0000005, "0 micros" },
                                             SpanCase { 0.0, "0 micros" },
                                             SpanCase { -5.0, "0 micros" },
                                             SpanCase { std::numeric_limits<double>::quiet_NaN(), "0 micros" }));

} // namespace
