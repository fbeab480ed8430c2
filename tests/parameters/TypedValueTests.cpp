// Typed text to value: the inverse of every display mode's text, as a host
// calls it when a user types into its parameter list.

#include "HostFacing.h"
#include "parameters/ParameterSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Param = juce::AudioParameterFloatBrantix;

using parameter_test::host;

// The parameter class made from the table's entry for an ID.
std::unique_ptr<Param> parameter (const std::string& id)
{
    // Unknown IDs and toggles throw, so a wrong ID fails the test with its name. The dynamic_cast
    // yields null when makeParameter builds some other class.
    const auto* entry = brantix::findParameter (id);
    if (entry == nullptr || entry->kind == brantix::ParameterKind::toggle)
        throw std::invalid_argument ("no parameter of the parameter class: " + id);
    return std::unique_ptr<Param> (dynamic_cast<Param*> (brantix::makeParameter (*entry).release()));
}

// One parameter of each kind the table holds: the first ID with each display,
// range, steps and entries. Every other parameter shows its values alike.
std::vector<std::string> oneOfEachKind()
{
    // Groups the table's non-toggle entries by display, range, steps, entries and unlisted texts,
    // and keeps the first ID of each group. Every later entry is compared with each one already
    // kept.
    std::vector<std::string> ids;
    std::vector<const brantix::ParameterEntry*> seen;
    for (const auto& entry : brantix::parameterTable())
    {
        if (entry.kind == brantix::ParameterKind::toggle)
            continue;
        bool known = false;
        for (const auto* s : seen)
            known = known
                    || (s->display == entry.display && s->start == entry.start && s->end == entry.end
                        && s->steps == entry.steps && s->entries == entry.entries
                        && s->unlistedTexts == entry.unlistedTexts);
        if (! known)
        {
            seen.push_back (&entry);
            ids.push_back (entry.id);
        }
    }
    return ids;
}

class TypedText : public ::testing::TestWithParam<std::string> {};

// Over the whole range: the text shown for a value, typed back, gives a value
// that shows the same text.
TEST_P (TypedText, ShownTextTypedBackShowsTheSameText)
{
    const auto p = parameter (GetParam());

    // Steps through 2001 normalised values from 0 to 1 in steps of 0.0005. Texts rather than
    // values are compared, because every value inside one rounding step shows the same text.
    for (int i = 0; i <= 2000; ++i)
    {
        const float value = (float) i / 2000.0f;
        const auto shown = p->getTextForValue (value);
        ASSERT_FALSE (shown.empty()) << "at " << value;

        const auto typed = p->valueForText (shown);
        ASSERT_TRUE (typed.has_value()) << "\"" << shown << "\" from " << value;
        // The typed value only has to show the same text, not equal the starting value.
        EXPECT_EQ (p->getTextForValue (*typed), shown) << "typed \"" << shown << "\" gave " << *typed;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryKindOfParameter, TypedText, ::testing::ValuesIn (oneOfEachKind()),
                          [] (const auto& testParam) { return testParam.param; });

TEST (TypedText, PlainValueOfAnUnknownDisplayMode)
{
    const Param p ("p", "P", 0.0f, 1.0f, 0.5f, 0, 1000, {});
    for (int i = 0; i <= 1000; ++i)
    {
        const auto shown = p.getTextForValue ((float) i / 1000.0f);
        // A text that fails to parse is compared as the text at −1.0f instead of stopping the
        // loop.
        EXPECT_EQ (p.getTextForValue (p.valueForText (shown).value_or (-1.0f)), shown);
    }
}

// One typed input: the parameter ID, the text typed, and the text the resulting value must show.
struct TypedCase
{
    const char* id;
    const char* typed;
    const char* shows;
};

// Lets gtest print a failing case as ID, typed text and expected text instead of raw bytes; it is
// found by argument-dependent lookup.
void PrintTo (const TypedCase& c, std::ostream* os) { *os << c.id << ": \"" << c.typed << "\" -> \"" << c.shows << "\""; }

class TypedForms : public ::testing::TestWithParam<TypedCase> {};

// What users type: with or without the unit, other case, other spacing,
// kilo prefixes, periods, entries by text, index or first characters.
TEST_P (TypedForms, GiveTheValueMeant)
{
    const auto c = GetParam();
    const auto p = parameter (c.id);
    // The check goes through the shown text, so it does not depend on the exact float a parse
    // gives.
    const auto typed = p->valueForText (c.typed);
    ASSERT_TRUE (typed.has_value());
    EXPECT_EQ (p->getTextForValue (*typed), c.shows);
}

// Typed forms map onto the shown form. For example, "1500" on hp_freq shows "1.5 kHz", "100 kHz"
// clamps to "40 kHz", and "-20" clamps to "5.0 Hz". On lfo1_speed, "3.3 sec" stays a period while
// "3 s" shows "0.33 Hz". Entries match by text in any case, by index ("1" gives "6 dB/oct") or by
// a unique start ("squ" gives "Square").
INSTANTIATE_TEST_SUITE_P (
    Table, TypedForms,
    ::testing::Values (TypedCase { "hp_freq", "1000", "1000 Hz" }, TypedCase { "hp_freq", "1000 Hz", "1000 Hz" },
                       TypedCase { "hp_freq", "1.5 kHz", "1.5 kHz" }, TypedCase { "hp_freq", "1.5k", "1.5 kHz" },
                       TypedCase { "hp_freq", "1500", "1.5 kHz" }, TypedCase { "hp_freq", " 4.2 KHZ ", "4.2 kHz" },
                       TypedCase { "hp_freq", "100 kHz", "40 kHz" },   // clamps
                       TypedCase { "hp_freq", "1 Hz", "5.0 Hz" }, TypedCase { "hp_freq", "-20", "5.0 Hz" },
                       TypedCase { "lfo1_speed", "0.63 Hz", "0.63 Hz" }, TypedCase { "lfo1_speed", "0.5", "0.50 Hz" },
                       TypedCase { "lfo1_speed", "20", "20.0 Hz" }, TypedCase { "lfo1_speed", "100 Hz", "20.0 Hz" },
                       // Periods: as shown, in other units, and shown in Hz when short.
                       TypedCase { "lfo1_speed", "4 sec", "4.0 sec" }, TypedCase { "lfo1_speed", "12 s", "12 sec" },
                       TypedCase { "lfo1_speed", "50 sec", "50 sec" }, TypedCase { "lfo1_speed", "1 min", "50 sec" },
                       TypedCase { "lfo1_speed", "3.3 sec", "3.3 sec" }, TypedCase { "lfo1_speed", "3 s", "0.33 Hz" },
                       TypedCase { "lfo1_speed", "500 ms", "2.00 Hz" }, TypedCase { "lfo1_speed", "0.01", "50 sec" },
                       TypedCase { "hp_reso", "50", "50 %" }, TypedCase { "hp_reso", "45 %", "45 %" },
                       TypedCase { "hp_reso", "45%", "45 %" }, TypedCase { "hp_reso", "150", "100 %" },
                       TypedCase { "lfo1T_hpf", "+50", "+50 " }, TypedCase { "lfo1T_hpf", "-50", "-50 " },
                       TypedCase { "lfo1T_hpf", "0", "  0 " }, TypedCase { "lfo1_phase", "-25", "-25 " },
                       TypedCase { "seq_offs", "8", "+8 " }, TypedCase { "seq_offs", "-2000", "-1024 " },
                       TypedCase { "hp_mode", "24 dB/oct", "24 dB/oct" }, TypedCase { "hp_mode", "24db/OCT", "24 dB/oct" },
                       TypedCase { "hp_mode", "24", "24 dB/oct" }, TypedCase { "hp_mode", "Bypass", "bypass" },
                       TypedCase { "hp_mode", "1", "6 dB/oct" }, TypedCase { "filtmode", "grunge ladder", "Grunge Ladder" },
                       TypedCase { "filtmode", "1", "Grunge Ladder" }, TypedCase { "lfo1_shape", "random tri", "Random tri" },
                       TypedCase { "lfo1_shape", "squ", "Square" }, TypedCase { "lfo1_shape", "bar spike", "Bar spike" },
                       TypedCase { "lfo1_sync", "tempo", "Tempo" }, TypedCase { "lfo1_mode", "3/8 bar", "3/8 bar" },
                       TypedCase { "lfo1_mode", "1.5 BARS", "1.5 bars" }, TypedCase { "lfo1_mode", "16", "1/32 bar" },
                       TypedCase { "seq_unit", "seconds", "Seconds" }));

// A text that names no value of the parameter.
struct NotAValueCase
{
    const char* id;
    const char* typed;
};

void PrintTo (const NotAValueCase& c, std::ostream* os) { *os << c.id << ": \"" << c.typed << "\""; }

class NotAValue : public ::testing::TestWithParam<NotAValueCase> {};

// Text that is no value of the parameter leaves the host's value where it is.
TEST_P (NotAValue, KeepsTheCurrentValue)
{
    const auto c = GetParam();
    const auto p = parameter (c.id);
    // A known value is set first, so a failed parse that returned some default instead of keeping
    // the value would show.
    host (*p).setValue (0.375f);
    EXPECT_FALSE (p->valueForText (c.typed).has_value());
    EXPECT_EQ (host (*p).getValueForText (c.typed), 0.375f);
}

// Rejected inputs include an empty or blank text, a unit alone, the wrong unit, a zero period, an
// entry index past the list such as "5" on hp_mode, a prefix shared by several entries such as
// "s", and an index larger than a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P (
    Table, NotAValue,
    ::testing::Values (NotAValueCase { "hp_freq", "" }, NotAValueCase { "hp_freq", "   " },
                       NotAValueCase { "hp_freq", "loud" }, NotAValueCase { "hp_freq", "100 dB" },
                       NotAValueCase { "hp_freq", "Hz" }, NotAValueCase { "lfo1_speed", "0 sec" },
                       NotAValueCase { "lfo1_speed", "3 weeks" }, NotAValueCase { "hp_reso", "24 dB/oct" },
                       NotAValueCase { "hp_reso", "-" }, NotAValueCase { "hp_reso", "." },
                       NotAValueCase { "lfo1T_hpf", "50 %" }, NotAValueCase { "hp_mode", "5" },   // past the entries
                       NotAValueCase { "hp_mode", "96 dB/oct" }, NotAValueCase { "hp_mode", "-1" },
                       NotAValueCase { "lfo1_shape", "s" },   // "Sine", "Saw" and "Square"
                       NotAValueCase { "lfo1_mode", "99999999999" }));

TEST (TypedText, KiloAndPlainFrequenciesAgree)
{
    const auto p = parameter ("hp_freq");
    const auto plain = p->valueForText ("1000");
    ASSERT_TRUE (plain.has_value());
    // Each kilo or unit form of 1000 Hz must give the same normalised value as plain "1000"; a
    // failed parse becomes −1 and misses.
    for (const char* typed : { "1 kHz", "1k", "1000 Hz", "1.0 kHz" })
        EXPECT_NEAR (p->valueForText (typed).value_or (-1.0f), *plain, 1.0e-6f) << typed;
}

TEST (TypedText, AChoiceWithoutEntriesTakesNothing)
{
    // A choice built with an empty entry list takes neither an index nor a text.
    const Param p ("c", "C", 0, {}, 10);
    EXPECT_FALSE (p.valueForText ("0").has_value());
    EXPECT_FALSE (p.valueForText ("Modes not set!").has_value());
}

} // namespace
