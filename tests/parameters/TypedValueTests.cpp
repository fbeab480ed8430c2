// Typed text to value: the inverse of every display mode's text, as a host
// calls it when a user types into its parameter list.

#include "HostFacing.h"
#include "engine/Modes.h"
#include "parameters/AudioParameterFloatBrantix.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Param = juce::AudioParameterFloatBrantix;

using parameter_test::host;

template <size_t N>
std::vector<std::string> entries (const std::array<std::string_view, N>& texts)
{
    return { texts.begin(), texts.end() };
}

// One parameter family: how to make it and a name for failure messages.
struct Family
{
    const char* name;
    std::function<std::unique_ptr<Param>()> make;
};

std::unique_ptr<Param> steppedContinuous (int mode, float start, float end, int steps = 1000)
{
    return std::make_unique<Param> ("p", "P", start, end, 0.5f, mode, steps, std::string {});
}

std::unique_ptr<Param> choice (const std::vector<std::string>& list, int steps)
{
    return std::make_unique<Param> ("c", "C", 0, list, steps);
}

void PrintTo (const Family& f, std::ostream* os) { *os << f.name; }

// Every display mode, with the ranges the product uses and a few others.
const Family families[] {
    { "cutoff", [] { return steppedContinuous (Param::Frequency, 5.0f, 40000.0f, 10000); } },
    { "LFO speed", [] { return steppedContinuous (Param::Frequency, 0.2f, 20.0f); } },
    { "slow rate", [] { return steppedContinuous (Param::Frequency, 0.001f, 1.0f); } },
    { "resonance", [] { return steppedContinuous (Param::Percent, 0.0f, 100.0f); } },
    { "modulation depth", [] { return steppedContinuous (Param::Bipolar, -100.0f, 100.0f, 2000); } },
    { "LFO phase", [] { return steppedContinuous (Param::Bipolar, -50.0f, 50.0f); } },
    { "sequencer offset", [] { return steppedContinuous (Param::Bipolar, -1024.0f, 1024.0f, 1000000); } },
    { "narrow bipolar", [] { return steppedContinuous (Param::Bipolar, -5.0f, 5.0f); } },
    { "cubic amount", [] { return steppedContinuous (Param::CubicAmount, -10.0f, 10.0f); } },
    { "gain 10 dB", [] { return steppedContinuous (Param::GainDb10, 0.0f, 1.0f); } },
    { "gain 18 dB", [] { return steppedContinuous (Param::GainDb18, 0.0f, 1.0f); } },
    { "octaves", [] { return steppedContinuous (Param::Octaves, 0.0f, 1.0f); } },
    { "ratio", [] { return steppedContinuous (Param::Ratio, 1.0f, 20.0f); } },
    { "signed 15", [] { return steppedContinuous (Param::Signed15, 0.0f, 1.0f); } },
    { "log value", [] { return steppedContinuous (Param::LogValue, 1.0f, 1000.0f); } },
    { "wide log value", [] { return steppedContinuous (Param::LogValue, 0.01f, 10000.0f); } },
    { "time span", [] { return steppedContinuous (Param::TimeSpan, 0.001f, 100000.0f); } },
    { "plain", [] { return steppedContinuous (0, 0.0f, 1.0f); } },
    { "slope", [] { return choice (entries (brantix::slopeTexts), brantix::slopeSteps); } },
    { "filter type", [] { return choice (entries (brantix::filterTypeTexts), brantix::filterTypeSteps); } },
    { "LFO shape", [] { return choice (entries (brantix::lfoShapeTexts), brantix::lfoShapeSteps); } },
    { "sync type", [] { return choice (entries (brantix::syncTypeTexts), brantix::syncTypeSteps); } },
    { "note value", [] { return choice (entries (brantix::noteValueTexts), brantix::numNoteValues); } },
    { "offset unit", [] { return choice (entries (brantix::offsetUnitTexts), brantix::offsetUnitSteps); } },
};

class TypedText : public ::testing::TestWithParam<Family> {};

// Over the whole range: the text shown for a value, typed back, gives a value
// that shows the same text. Choice points without an entry show nothing and
// are skipped: nothing can be typed for them.
TEST_P (TypedText, ShownTextTypedBackShowsTheSameText)
{
    const auto p = GetParam().make();
    int checked = 0;

    for (int i = 0; i <= 2000; ++i)
    {
        const float value = (float) i / 2000.0f;
        const auto shown = p->getTextForValue (value);
        if (shown.empty())
            continue;

        const auto typed = p->valueForText (shown);
        ASSERT_TRUE (typed.has_value()) << "\"" << shown << "\" from " << value;
        EXPECT_EQ (p->getTextForValue (*typed), shown) << "typed \"" << shown << "\" gave " << *typed;
        ++checked;
    }
    EXPECT_GT (checked, 0);
}

INSTANTIATE_TEST_SUITE_P (EveryDisplayMode, TypedText, ::testing::ValuesIn (families));

struct TypedCase
{
    int family;     // index into families
    const char* typed;
    const char* shows;
};

void PrintTo (const TypedCase& c, std::ostream* os)
{
    *os << families[c.family].name << ": \"" << c.typed << "\" -> \"" << c.shows << "\"";
}

class TypedForms : public ::testing::TestWithParam<TypedCase> {};

// What users type: with or without the unit, other case, other spacing,
// kilo prefixes, periods, entries by text, index or first characters.
TEST_P (TypedForms, GiveTheValueMeant)
{
    const auto c = GetParam();
    const auto p = families[c.family].make();
    const auto typed = p->valueForText (c.typed);
    ASSERT_TRUE (typed.has_value());
    EXPECT_EQ (p->getTextForValue (*typed), c.shows);
}

INSTANTIATE_TEST_SUITE_P (
    Table, TypedForms,
    ::testing::Values (TypedCase { 0, "1000", "1000 Hz" }, TypedCase { 0, "1000 Hz", "1000 Hz" },
                       TypedCase { 0, "1.5 kHz", "1.5 kHz" }, TypedCase { 0, "1.5k", "1.5 kHz" },
                       TypedCase { 0, "1500", "1.5 kHz" },
                       TypedCase { 0, " 4.2 KHZ ", "4.2 kHz" }, TypedCase { 0, "100 kHz", "40 kHz" }, // clamps
                       TypedCase { 0, "1 Hz", "5.0 Hz" }, TypedCase { 0, "-20", "5.0 Hz" },
                       TypedCase { 1, "4 sec", "4 sec" }, TypedCase { 1, "3 s", "3 sec" },       // a period
                       TypedCase { 1, "0.5", "0.50 Hz" }, TypedCase { 2, "16 minutes", "16 minutes" },
                       TypedCase { 3, "50", "50 %" }, TypedCase { 3, "45 %", "45 %" }, TypedCase { 3, "45%", "45 %" },
                       TypedCase { 3, "150", "100 %" }, TypedCase { 4, "+50", "+50 " }, TypedCase { 4, "-50", "-50 " },
                       TypedCase { 4, "0", "  0 " }, TypedCase { 6, "8", "+8 " }, TypedCase { 7, "-1.2", "-1.2 " },
                       TypedCase { 8, "off", "OFF" }, TypedCase { 8, "2.5", "+2.5 " }, TypedCase { 9, "0 dB", "+0.0 dB" },
                       TypedCase { 9, "Off", "OFF" }, TypedCase { 10, "-6", "-6.0 dB" }, TypedCase { 11, "2.5 oct", "2.5 oct" },
                       TypedCase { 11, "3", "3.0 oct" }, TypedCase { 12, "4:1", "4.0:1" }, TypedCase { 12, "4", "4.0:1" },
                       TypedCase { 13, "7.5", "+7.5 " }, TypedCase { 14, "32", "32 " },
                       TypedCase { 16, "1 minute", "1 minute" }, TypedCase { 16, "90 s", "1 minute" },
                       TypedCase { 16, "2 hours", "2 hours" }, TypedCase { 16, "250ms", "250 ms" },
                       TypedCase { 16, "1 DAY", "1 day" }, TypedCase { 17, "0.25", "0.250 " },
                       TypedCase { 18, "24 dB/oct", "24 dB/oct" }, TypedCase { 18, "24db/OCT", "24 dB/oct" },
                       TypedCase { 18, "24", "24 dB/oct" }, TypedCase { 18, "Bypass", "bypass" },
                       TypedCase { 18, "1", "6 dB/oct" }, TypedCase { 19, "grunge ladder", "Grunge Ladder" },
                       TypedCase { 19, "1", "Grunge Ladder" }, TypedCase { 20, "random tri", "Random tri" },
                       TypedCase { 20, "squ", "Square" }, TypedCase { 21, "tempo", "Tempo" },
                       TypedCase { 22, "3/8 bar", "3/8 bar" }, TypedCase { 22, "1.5 BARS", "1.5 bars" },
                       TypedCase { 22, "16", "1/32 bar" }, TypedCase { 23, "seconds", "Seconds" }));

struct NotAValueCase
{
    int family;
    const char* typed;
};

void PrintTo (const NotAValueCase& c, std::ostream* os)
{
    *os << families[c.family].name << ": \"" << c.typed << "\"";
}

class NotAValue : public ::testing::TestWithParam<NotAValueCase> {};

// Text that is no value of the parameter leaves the host's value where it is.
TEST_P (NotAValue, KeepsTheCurrentValue)
{
    const auto c = GetParam();
    const auto p = families[c.family].make();
    host (*p).setValue (0.375f);
    EXPECT_FALSE (p->valueForText (c.typed).has_value());
    EXPECT_EQ (host (*p).getValueForText (c.typed), 0.375f);
}

INSTANTIATE_TEST_SUITE_P (
    Table, NotAValue,
    ::testing::Values (NotAValueCase { 0, "" }, NotAValueCase { 0, "   " }, NotAValueCase { 0, "loud" },
                       NotAValueCase { 0, "100 dB" }, NotAValueCase { 0, "Hz" }, NotAValueCase { 0, "0 sec" },
                       NotAValueCase { 3, "24 dB/oct" }, NotAValueCase { 3, "-" }, NotAValueCase { 3, "." },
                       NotAValueCase { 4, "50 %" }, NotAValueCase { 8, "offf" }, NotAValueCase { 12, "0:1" },
                       NotAValueCase { 16, "3 weeks" }, NotAValueCase { 18, "5" },   // past the entries
                       NotAValueCase { 18, "96 dB/oct" }, NotAValueCase { 18, "-1" },
                       NotAValueCase { 20, "s" },             // "Sine", "Saw" and "Square"
                       NotAValueCase { 22, "99999999999" }));

TEST (TypedText, KiloAndPlainFrequenciesAgree)
{
    const auto p = families[0].make();
    const auto plain = p->valueForText ("1000");
    ASSERT_TRUE (plain.has_value());
    for (const char* typed : { "1 kHz", "1k", "1000 Hz", "1.0 kHz" })
        EXPECT_NEAR (p->valueForText (typed).value_or (-1.0f), *plain, 1.0e-6f) << typed;
}

TEST (TypedText, AChoiceWithoutEntriesTakesNothing)
{
    const auto p = choice ({}, 10);
    EXPECT_FALSE (p->valueForText ("0").has_value());
    EXPECT_FALSE (p->valueForText ("Modes not set!").has_value());
}

} // namespace
