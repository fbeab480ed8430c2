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

struct KindCase
{
    const char* id;
    int mode;
    float start, end;
    int steps;
    float defaultValue;
    const char* unit;
    size_t numChoices;
};

// One row per kind of parameter; the LFO and sequencer rows stand for their
// whole family, checked through every member below.
const KindCase kinds[] = {
    { "hp_freq", Param::Frequency, 5.0f, 40000.0f, 10000, 0.0f, "Hz", 0 },
    { "hp_reso", Param::Percent, 0.0f, 100.0f, 1000, 0.0f, "%", 0 },
    { "hp_mode", Param::Choice, 0.0f, 1.0f, 10, 2.0f / 9.0f, "", 5 },
    { "lp_freq", Param::Frequency, 5.0f, 40000.0f, 10000, 1.0f, "Hz", 0 },
    { "lp_reso", Param::Percent, 0.0f, 100.0f, 1000, 0.0f, "%", 0 },
    { "lp_mode", Param::Choice, 0.0f, 1.0f, 10, 2.0f / 9.0f, "", 5 },
    { "inertia", Param::Percent, 0.0f, 100.0f, 1000, 0.05f, "%", 0 },
    { "_speed", Param::Frequency, 0.2f, 20.0f, 1000, 0.5f, "Hz", 0 },
    { "_mode", Param::Choice, 0.0f, 1.0f, 17, 0.0f, "", 17 },
    { "_phase", Param::Bipolar, -50.0f, 50.0f, 1000, 0.5f, "", 0 },
    { "_shape", Param::Choice, 0.0f, 1.0f, 30, 1.0f / 29.0f, "", 6 },
    { "_curve", Param::Bipolar, -100.0f, 100.0f, 2000, 0.5f, "", 0 },
    { "_sync", Param::Choice, 0.0f, 1.0f, 10, 0.0f, "", 4 },
    { "T_hpf", Param::Bipolar, -100.0f, 100.0f, 2000, 0.5f, "", 0 },
    { "T_lpf", Param::Bipolar, -100.0f, 100.0f, 2000, 0.5f, "", 0 },
    { "T_hpr", Param::Bipolar, -100.0f, 100.0f, 2000, 0.5f, "", 0 },
    { "T_lpr", Param::Bipolar, -100.0f, 100.0f, 2000, 0.5f, "", 0 },
    { "T_lfo", Param::Bipolar, -100.0f, 100.0f, 2000, 0.5f, "", 0 },
    { "filtmode", Param::Choice, 0.0f, 1.0f, 10, 0.0f, "", 2 },
    { "seq_offs", Param::Bipolar, -1024.0f, 1024.0f, 1000000, 0.5f, "", 0 },
    { "seq_unit", Param::Choice, 0.0f, 1.0f, 10, 0.0f, "", 2 },
    { "srnd_hpf", Param::Percent, 0.0f, 100.0f, 10000, 0.5f, "%", 0 },
    { "srnd_lpf", Param::Percent, 0.0f, 100.0f, 10000, 0.5f, "%", 0 },
    { "_hpf", Param::Bipolar, -100.0f, 100.0f, 20000, 0.5f, "", 0 },
    { "_lpf", Param::Bipolar, -100.0f, 100.0f, 20000, 0.5f, "", 0 },
};

// The row for an ID: exact for single parameters, by suffix for families.
const KindCase* kindOf (const juce::String& id)
{
    for (const auto& k : kinds)
        if (id == k.id)
            return &k;

    const auto suffix = id.startsWith ("lfo") ? id.fromFirstOccurrenceOf ("lfo", false, false).substring (1)
                                               : id.fromFirstOccurrenceOf ("_", true, false);
    for (const auto& k : kinds)
        if (suffix == k.id || (juce::String (k.id) == "T_lfo" && suffix.startsWith ("T_lfo")))
            return &k;
    return nullptr;
}

TEST (ParameterSet, EveryParameterHasTheFieldsOfItsKind)
{
    MainAudioProcessor p;
    ASSERT_EQ (p.getParameters().size(), 99);

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        SCOPED_TRACE (id);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());

        if (id == "link")
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            EXPECT_EQ (parameter->getValue(), 0.0f);
            continue;
        }

        auto* q = dynamic_cast<Param*> (parameter);
        ASSERT_NE (q, nullptr);
        const auto* kind = kindOf (id);
        ASSERT_NE (kind, nullptr);
        EXPECT_EQ (q->displayMode, kind->mode);
        EXPECT_EQ (q->rangeStart, kind->start);
        EXPECT_EQ (q->rangeEnd, kind->end);
        EXPECT_EQ (q->numSteps, kind->steps);
        EXPECT_EQ (q->defaultValue, kind->defaultValue);
        EXPECT_EQ (q->get(), kind->defaultValue);
        EXPECT_EQ (q->unitLabel, kind->unit);
        EXPECT_EQ (q->choices.size(), kind->numChoices);
        EXPECT_EQ (q->getNormalisableRange().start, 0.0f);
        EXPECT_EQ (q->getNormalisableRange().end, 1.0f);
        EXPECT_EQ (q->getNormalisableRange().interval, 0.0f);
        EXPECT_EQ (q->getNormalisableRange().skew, 1.0f);
    }
}

TEST (ParameterSet, ReferencesPointAtTheirHostIndexes)
{
    MainAudioProcessor p;
    const std::pair<const juce::AudioProcessorParameter*, int> singles[] = {
        { p.hpFreq, 0 },      { p.hpReso, 1 },    { p.hpMode, 2 },      { p.lpFreq, 3 },
        { p.lpReso, 4 },      { p.lpMode, 5 },    { p.link, 6 },        { p.inertia, 7 },
        { p.filtMode, 74 },   { p.seqOffset, 75 }, { p.seqUnit, 76 },   { p.seqRandomHp, 77 },
        { p.seqRandomLp, 78 },
    };
    for (const auto& [parameter, index] : singles)
        EXPECT_EQ (hostIndexOf (p, parameter), index);

    const std::array<Param*, 6>* lfoFamilies[] = { &p.lfoSpeed,    &p.lfoMode,     &p.lfoPhase,    &p.lfoShape,
                                                   &p.lfoCurve,    &p.lfoSync,     &p.lfoToHpFreq, &p.lfoToLpFreq,
                                                   &p.lfoToHpReso, &p.lfoToLpReso, &p.lfoToNextLfo };
    for (int k = 0; k < 11; ++k)
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ (hostIndexOf (p, (*lfoFamilies[k])[(size_t) n]), 8 + 11 * n + k) << "LFO " << n + 1 << " kind " << k;

    for (int n = 0; n < 10; ++n)
    {
        EXPECT_EQ (hostIndexOf (p, p.seqToHpFreq[(size_t) n]), 79 + 2 * n);
        EXPECT_EQ (hostIndexOf (p, p.seqToLpFreq[(size_t) n]), 80 + 2 * n);
    }

    EXPECT_EQ (p.lfoToNextLfo[5]->getParameterID(), "lfo6T_lfo1");
    EXPECT_EQ (p.lfoToNextLfo[0]->getParameterID(), "lfo1T_lfo2");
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

    setValue (*p.lfoMode[2], 9.0f / 16.0f);
    EXPECT_EQ (p.lfoMode[2]->getCurrentValueAsText(), "3/8 bar");
    EXPECT_EQ (p.lfoMode[2]->getChoiceIndex(), 9);
}

} // namespace
