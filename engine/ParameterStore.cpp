/*
 * Connects the store to its engine when built, then serves the engine's per-frame reads of the
 * four glide targets.
 */
#include "engine/ParameterStore.h"

namespace brantix
{
ParameterStore::ParameterStore (Engine& engine) noexcept : target (engine)
{
    target.connect (*this);
}

// Leaves every other field of `into` as the last readAll set it.
void ParameterStore::readGlideTargets (EngineParameters& into) noexcept
{
    into.hpFreq = values.hpFreq;
    into.hpReso = values.hpReso;
    into.lpFreq = values.lpFreq;
    into.lpReso = values.lpReso;
}
} // namespace brantix
