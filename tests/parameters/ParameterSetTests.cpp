// The processor's parameter set as the engine and the editor reach it: the
// typed references and the fields the host never sees.

#include "HostFacing.h"
#include "shell/MainAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{

using parameter_test::host;
using parameter_test::setValue;

using Param = juce::AudioParameterFloatBrantix;

int hostIndexOf (MainAudioProcessor& p, const juce::AudioProcessorParameter* parameter)
{
    return p.getParameters().indexOf (const_cast<juce::AudioProcessorParameter*> (parameter));
}

// Every parameter is made as its table entry says; the framework's own range
// stays 0..1, so hosts see the normalised value.
TEST (ParameterSet, EveryParameterIsMadeAsTheTableSays)
{
    // A freshly made processor is used, so every parameter should still sit at its table default
    // when the values are checked below.
    MainAudioProcessor p;
    const auto& table = brantix::parameterTable();
    // The counts are checked with ASSERT first, so the indexed loop below cannot read past the end
    // of either list.
    ASSERT_EQ (p.getParameters().size(), (int) table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& entry = table[i];
        // Table order is host order: the i-th table entry must describe the i-th parameter the
        // processor hands to the host.
        auto* parameter = p.getParameters()[(int) i];
        // Toggles and floats alike must be ranged parameters, because the ID is read through that
        // class. ASSERT ends the test at the first one that isn't, since the lines below
        // dereference it.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (entry.id);
        EXPECT_EQ (ranged->getParameterID(), juce::String (entry.id));
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        // The host's default and the current value must both equal the table default, exactly and
        // without tolerance.
        EXPECT_EQ (host (*parameter).getDefaultValue(), entry.defaultValue);
        EXPECT_EQ (parameter->getValue(), entry.defaultValue);

        // Toggles use the framework's own bool type and carry none of the custom fields, so only
        // their step count is checked before moving on.
        if (entry.kind == brantix::ParameterKind::toggle)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            EXPECT_EQ (parameter->getNumSteps(), entry.steps);
            continue;
        }

        // Every non-toggle entry must be the custom float class, whose public fields hold the
        // table's display data.
        auto* q = dynamic_cast<Param*> (parameter);
        ASSERT_NE (q, nullptr);
        EXPECT_EQ (q->displayMode, (int) entry.display);
        EXPECT_EQ (q->numSteps, entry.steps);
        EXPECT_EQ (q->defaultValue, entry.defaultValue);
        EXPECT_EQ (q->unitLabel, juce::String (entry.unit));
        EXPECT_EQ (q->choices, entry.entries);
        EXPECT_EQ (q->unlistedTexts, entry.unlistedTexts);
        // Only choice entries report themselves as discrete. Continuous entries do not, even when
        // they have a step count.
        EXPECT_EQ (q->isDiscrete(), entry.kind == brantix::ParameterKind::choice);
        // Only continuous entries are checked for a display range; the start and end of a choice
        // entry are not compared.
        if (entry.kind == brantix::ParameterKind::continuous)
        {
            EXPECT_EQ (q->rangeStart, entry.start);
            EXPECT_EQ (q->rangeEnd, entry.end);
        }
        // The framework's range stays 0..1, with no interval and no skew. Hosts therefore store
        // the normalised value, and any range in display units lives only in rangeStart and
        // rangeEnd.
        EXPECT_EQ (q->getNormalisableRange().start, 0.0f);
        EXPECT_EQ (q->getNormalisableRange().end, 1.0f);
        EXPECT_EQ (q->getNormalisableRange().interval, 0.0f);
        EXPECT_EQ (q->getNormalisableRange().skew, 1.0f);
    }
}

// The typed references the engine feed and the editor use point at the
// parameters of their IDs.
TEST (ParameterSet, ReferencesPointAtTheirParameters)
{
    MainAudioProcessor p;
    // Both checks are needed. A reference missing from the processor gives -1, and so does a
    // lookup of an unknown ID, so the first check alone would pass for that pair.
    const auto expectAt = [&p] (const juce::AudioProcessorParameter* parameter, const std::string& id)
    {
        EXPECT_EQ (hostIndexOf (p, parameter), brantix::parameterIndex (id)) << id;
        EXPECT_GE (brantix::parameterIndex (id), 0) << id;
    };

    expectAt (p.hpFreq, "hp_freq");
    expectAt (p.hpReso, "hp_reso");
    expectAt (p.hpMode, "hp_mode");
    expectAt (p.lpFreq, "lp_freq");
    expectAt (p.lpReso, "lp_reso");
    expectAt (p.lpMode, "lp_mode");
    expectAt (p.link, "link");
    expectAt (p.inertia, "inertia");
    expectAt (p.filtMode, "filtmode");
    expectAt (p.seqOffset, "seq_offs");
    expectAt (p.seqUnit, "seq_unit");
    expectAt (p.seqRandomHp, "srnd_hpf");
    expectAt (p.seqRandomLp, "srnd_lpf");

    // Each family is one array of six per-LFO parameters, paired with the ID suffix that follows
    // "lfoN". For example, entry 2 of lfoToHpFreq must be "lfo3T_hpf".
    const std::pair<const std::array<Param*, 6>*, const char*> lfoFamilies[] = {
        { &p.lfoSpeed, "_speed" },   { &p.lfoMode, "_mode" },       { &p.lfoPhase, "_phase" },
        { &p.lfoShape, "_shape" },   { &p.lfoCurve, "_curve" },     { &p.lfoSync, "_sync" },
        { &p.lfoToHpFreq, "T_hpf" }, { &p.lfoToLpFreq, "T_lpf" },   { &p.lfoToHpReso, "T_hpr" },
        { &p.lfoToLpReso, "T_lpr" },
    };
    for (int n = 1; n <= 6; ++n)
    {
        const auto lfo = "lfo" + std::to_string (n);
        for (const auto& [family, suffix] : lfoFamilies)
            expectAt ((*family)[(size_t) n - 1], lfo + suffix);
        // Each LFO feeds the next one, and the last wraps around: n % 6 + 1 gives "lfo1T_lfo2" for
        // n = 1 and "lfo6T_lfo1" for n = 6.
        expectAt (p.lfoToNextLfo[(size_t) n - 1], lfo + "T_lfo" + std::to_string (n % 6 + 1));
    }

    for (int n = 1; n <= 10; ++n)
    {
        expectAt (p.seqToHpFreq[(size_t) n - 1], "seq" + std::to_string (n) + "_hpf");
        expectAt (p.seqToLpFreq[(size_t) n - 1], "seq" + std::to_string (n) + "_lpf");
    }
}

TEST (ParameterSet, NoteValuesAreSharedWithTheEngine)
{
    MainAudioProcessor p;
    const std::vector<std::string> expected { "16 bars", "8 bars",  "4 bars",  "3 bars",   "2 bars",   "1.5 bars",
                                              "1 bar",   "3/4 bar", "1/2 bar", "3/8 bar",  "1/4 bar",  "1/6 bar",
                                              "1/8 bar", "1/12 bar", "1/16 bar", "1/24 bar", "1/32 bar" };
    EXPECT_EQ (p.noteLengthNames, expected);
    for (auto* mode : p.lfoMode)
        EXPECT_EQ (mode->choices, expected);

    // With 17 entries the grid has 16 intervals, so 9/16 lands exactly on index 9, which is the
    // tenth name, "3/8 bar".
    setValue (*p.lfoMode[2], 9.0f / 16.0f);
    EXPECT_EQ (p.lfoMode[2]->getCurrentValueAsText(), "3/8 bar");
    EXPECT_EQ (p.lfoMode[2]->getChoiceIndex(), 9);
}

} // namespace
