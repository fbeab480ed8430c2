/*
 * Builds the engine's parameter block in one pass from the parameter set. Each parameter's
 * normalised value comes from the caller's `value` callback, so the caller picks which values are
 * converted. The value is then mapped by the parameter's own table entry, found by host index:
 * either straight to engine units, or to an entry index that a Modes conversion turns into an
 * enum.
 */
#pragma once

#include "engine/EngineParameters.h"
#include "parameters/ParameterSet.h"
#include "parameters/ParameterTable.h"


namespace brantix
{
// The parameters' normalised values, as `value (parameter)` gives them,
// converted to the units the engine runs on, as the parameter table says.
// Audio thread safe: no allocation.
template <typename Value>
EngineParameters toEngineUnits (const ParameterSet& set, Value&& value) noexcept
{
    // The table is in host order.
    const auto& table = parameterTable();
    // The parameter's host index is its table position, because createParameters registers the
    // table in order. For example, an amount at 0.75 gives 2 × 0.75 − 1 = 0.5.
    const auto unit = [&table, &value] (const juce::AudioParameterFloatBrantix* p)
    { return engineValue (table[(size_t) p->getParameterIndex()], value (*p)); };
    // For lists, this takes the entry index on the grid of the table's step count, which the next
    // call turns into the engine's enum.
    const auto index = [&table, &value] (const juce::AudioParameterFloatBrantix* p)
    { return choiceIndex (value (*p), table[(size_t) p->getParameterIndex()].steps); };

    EngineParameters e;
    e.hpFreq = unit (set.hpFreq);
    e.hpReso = unit (set.hpReso);
    e.lpFreq = unit (set.lpFreq);
    e.lpReso = unit (set.lpReso);
    e.hpSlope = slopeFromIndex (index (set.hpMode));
    e.lpSlope = slopeFromIndex (index (set.lpMode));
    e.filterType = filterTypeFromIndex (index (set.filtMode));

    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        auto& lfo = e.lfos[i];
        lfo.speed = unit (set.lfoSpeed[i]);
        // The mode is a note-length list whose engine unit is already quarter notes per cycle, so
        // it goes through `unit` and not `index`.
        lfo.noteLength = unit (set.lfoMode[i]);
        lfo.phase = unit (set.lfoPhase[i]);
        lfo.shape = lfoShapeFromIndex (index (set.lfoShape[i]));
        lfo.curve = unit (set.lfoCurve[i]);
        lfo.sync = syncTypeFromIndex (index (set.lfoSync[i]));
        lfo.toHpFreq = unit (set.lfoToHpFreq[i]);
        lfo.toLpFreq = unit (set.lfoToLpFreq[i]);
        lfo.toHpReso = unit (set.lfoToHpReso[i]);
        lfo.toLpReso = unit (set.lfoToLpReso[i]);
        lfo.toNextLfo = unit (set.lfoToNextLfo[i]);
    }

    e.seqOffset = unit (set.seqOffset);
    // Each step has one HP and one LP amount, read in step order.
    for (size_t j = 0; j < numSequencerSteps; ++j)
    {
        e.stepToHpFreq[j] = unit (set.seqToHpFreq[j]);
        e.stepToLpFreq[j] = unit (set.seqToLpFreq[j]);
    }
    return e;
}
} // namespace brantix
