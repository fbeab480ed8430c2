#pragma once

#include "engine/EngineParameters.h"

namespace brantix
{
// Where the engine reads its settings, on the audio thread, at the moments its
// schedule decides. The processor's source converts the host's parameters;
// `ParameterStore` holds plain values for tests, benchmarks and offline use.
class ParameterSource
{
public:
    virtual ~ParameterSource() = default;

    // Every setting. `fromScratch`: the periodic refresh, which reads them
    // again from wherever they are kept, so that writes nobody announced
    // reach the engine too.
    virtual void readAll (EngineParameters& into, bool fromScratch) noexcept = 0;

    // Only the four glide targets (cutoffs and resonances), which may move
    // at every frame.
    virtual void readGlideTargets (EngineParameters& into) noexcept = 0;
};
} // namespace brantix
