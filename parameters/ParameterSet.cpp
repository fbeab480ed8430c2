/*
 * Turns the parameter table into framework parameter objects and points the set's typed members at
 * them. makeParameter picks the object class from each entry's kind. createParameters first
 * registers every entry with the processor in table order, so a parameter's host index equals its
 * table position. It then resolves each role by ID through parameterIndex and checks its class,
 * throwing std::logic_error when the table and the roles disagree.
 */
#include "parameters/ParameterSet.h"

#include <stdexcept>

namespace brantix
{

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterEntry& entry)
{
    using Param = ParameterSet::Param;
    const juce::String id (entry.id), name (entry.name);

    switch (entry.kind)
    {
        case ParameterKind::continuous:
            return std::make_unique<Param> (id, name, entry.start, entry.end, entry.defaultValue, (int) entry.display,
                                            entry.steps, entry.unit);

        case ParameterKind::choice:
        {
            // The table stores a normalised default, but the list constructor takes an entry
            // index, so the default is turned back into an index on the steps grid.
            auto list = std::make_unique<Param> (id, name, choiceIndex (entry.defaultValue, entry.steps), entry.entries,
                                                 entry.steps);
            // The list constructor takes no unlisted texts, so they are copied in afterwards.
            list->unlistedTexts = entry.unlistedTexts;
            return list;
        }

        case ParameterKind::toggle:
            // The switch starts on when its normalised default is at least 0.5; its ID carries
            // parameter version 0.
            return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name,
                                                               entry.defaultValue >= 0.5f);
    }
    // Reached only for a kind value outside the enum's three.
    return nullptr;
}

void ParameterSet::createParameters (juce::AudioProcessor& processor)
{
    const auto& table = parameterTable();
    // This check comes before any lookup, because the lookups below index `created` by table
    // position.
    if (table.size() != (size_t) numParameters)
        throw std::logic_error ("the parameter table does not hold every parameter");

    std::vector<juce::AudioProcessorParameter*> created;
    for (const auto& entry : table)
    {
        auto parameter = makeParameter (entry);
        // The raw pointer is kept before release hands ownership to the processor, so `created[i]`
        // is table entry i.
        created.push_back (parameter.get());
        processor.addParameter (parameter.release());
    }

    const auto at = [&created] (const std::string& id)
    {
        const int index = parameterIndex (id);
        if (index < 0)
            throw std::logic_error ("no parameter " + id + " in the parameter table");
        // The table position is also a valid index into `created`, because `created` was filled in
        // the same order.
        return created[(size_t) index];
    };
    const auto param = [&at] (const std::string& id)
    {
        // The link switch is a two-state object and would fail this check, so it is resolved
        // separately below.
        auto* parameter = dynamic_cast<Param*> (at (id));
        if (parameter == nullptr)
            throw std::logic_error ("no parameter " + id + " of the parameter class");
        return parameter;
    };

    hpFreq = param ("hp_freq");
    hpReso = param ("hp_reso");
    hpMode = param ("hp_mode");
    lpFreq = param ("lp_freq");
    lpReso = param ("lp_reso");
    lpMode = param ("lp_mode");
    link = dynamic_cast<juce::AudioParameterBool*> (at ("link"));
    inertia = param ("inertia");

    for (size_t i = 0; i < numLfos; ++i)
    {
        const auto id = "lfo" + std::to_string (i + 1);
        // The number of the LFO this one modulates, wrapping from the last LFO to the first, as
        // makeTable names them; with three LFOs, i = 2 gives 2 + 1 = 3, then 3 % 3 + 1 = 1.
        const auto next = std::to_string ((i + 1) % numLfos + 1);
        lfoSpeed[i] = param (id + "_speed");
        lfoMode[i] = param (id + "_mode");
        lfoPhase[i] = param (id + "_phase");
        lfoShape[i] = param (id + "_shape");
        lfoCurve[i] = param (id + "_curve");
        lfoSync[i] = param (id + "_sync");
        lfoToHpFreq[i] = param (id + "T_hpf");
        lfoToLpFreq[i] = param (id + "T_lpf");
        lfoToHpReso[i] = param (id + "T_hpr");
        lfoToLpReso[i] = param (id + "T_lpr");
        lfoToNextLfo[i] = param (id + "T_lfo" + next);
    }
    // Every LFO mode entry is built from the same note-value list, so the first one's entries
    // stand for all of them.
    noteLengthNames = lfoMode[0]->choices;

    filtMode = param ("filtmode");
    seqOffset = param ("seq_offs");
    seqUnit = param ("seq_unit");
    seqRandomHp = param ("srnd_hpf");
    seqRandomLp = param ("srnd_lpf");

    for (size_t i = 0; i < numSequencerSteps; ++i)
    {
        const auto n = std::to_string (i + 1);
        seqToHpFreq[i] = param ("seq" + n + "_hpf");
        seqToLpFreq[i] = param ("seq" + n + "_lpf");
    }
}

} // namespace brantix
