#include "shell/ParameterFeed.h"

ParameterFeed::ParameterFeed (brantix::ParameterSet& set, juce::AudioProcessor& processor,
                              std::function<void()> refresh)
    : requestRefresh (std::move (refresh))
{
    const auto& parameters = processor.getParameters();
    bindings.resize ((size_t) parameters.size());
    latest = std::vector<std::atomic<float>> ((size_t) parameters.size());

    const auto bind = [this] (juce::AudioParameterFloatBrantix* parameter, float& field, bool glide = false)
    {
        const auto index = (size_t) parameter->getParameterIndex();
        bindings[index] = { parameter, &field, glide };
    };

    auto& v = values;
    bind (set.hpFreq, v.hpFreq, true);
    bind (set.lpFreq, v.lpFreq, true);
    bind (set.hpReso, v.hpReso, true);
    bind (set.lpReso, v.lpReso, true);
    glideIndexes = { set.hpFreq->getParameterIndex(), set.lpFreq->getParameterIndex(),
                     set.hpReso->getParameterIndex(), set.lpReso->getParameterIndex() };

    bind (set.hpMode, v.hpMode);
    bind (set.lpMode, v.lpMode);
    bind (set.filtMode, v.filterType);
    bind (set.seqOffset, v.seqOffset);

    for (size_t i = 0; i < brantix::numSequencerSteps; ++i)
    {
        bind (set.seqToHpFreq[i], v.stepToHpFreq[i]);
        bind (set.seqToLpFreq[i], v.stepToLpFreq[i]);
    }

    for (size_t i = 0; i < (size_t) brantix::numLfos; ++i)
    {
        auto& lfo = v.lfos[i];
        bind (set.lfoSpeed[i], lfo.speed);
        bind (set.lfoMode[i], lfo.noteValue);
        bind (set.lfoPhase[i], lfo.phase);
        bind (set.lfoShape[i], lfo.shape);
        bind (set.lfoCurve[i], lfo.curve);
        bind (set.lfoSync[i], lfo.sync);
        bind (set.lfoToHpFreq[i], lfo.toHpFreq);
        bind (set.lfoToLpFreq[i], lfo.toLpFreq);
        bind (set.lfoToHpReso[i], lfo.toHpReso);
        bind (set.lfoToLpReso[i], lfo.toLpReso);
        bind (set.lfoToNextLfo[i], lfo.toNextLfo);
    }

    // The link switch, the inertia, the offset unit and the random amounts
    // are the editor's: the engine never reads them.
    reloadAll();
    valuesForUpdate (true);
    for (auto& binding : bindings)
        if (binding.parameter != nullptr)
            binding.parameter->addListener (this);
}

ParameterFeed::~ParameterFeed()
{
    for (auto& binding : bindings)
        if (binding.parameter != nullptr)
            binding.parameter->removeListener (this);
}

void ParameterFeed::reloadAll() noexcept
{
    for (size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i].parameter != nullptr)
            latest[i].store (bindings[i].parameter->get(), std::memory_order_relaxed);

    settingsChanged.store (true, std::memory_order_release);
    glideWritten.store (true, std::memory_order_release);
}

brantix::EngineParameters ParameterFeed::snapshot() const noexcept
{
    // Each binding's field lies at the same place in any copy of the values.
    brantix::EngineParameters copy;
    const auto* base = reinterpret_cast<const char*> (&values);
    for (const auto& binding : bindings)
        if (binding.parameter != nullptr && binding.field != nullptr)
        {
            const auto offset = reinterpret_cast<const char*> (binding.field) - base;
            *reinterpret_cast<float*> (reinterpret_cast<char*> (&copy) + offset) = binding.parameter->get();
        }
    return copy;
}

void ParameterFeed::parameterValueChanged (int index, float)
{
    const auto i = (size_t) index;
    if (i >= bindings.size() || bindings[i].parameter == nullptr)
        return;

    // The parameter's own value, as the engine would read it (clamped).
    latest[i].store (bindings[i].parameter->get(), std::memory_order_relaxed);

    if (bindings[i].glide)
    {
        glideWritten.store (true, std::memory_order_release);
        return;
    }

    settingsChanged.store (true, std::memory_order_release);
    requestRefresh();
}

void ParameterFeed::copyGlideTargets() noexcept
{
    for (const int index : glideIndexes)
        *bindings[(size_t) index].field = latest[(size_t) index].load (std::memory_order_relaxed);
}

const brantix::EngineParameters& ParameterFeed::valuesForUpdate (bool all) noexcept
{
    if (all)
    {
        for (size_t i = 0; i < bindings.size(); ++i)
            if (bindings[i].field != nullptr)
                *bindings[i].field = latest[i].load (std::memory_order_relaxed);
    }
    else
    {
        copyGlideTargets();
    }
    return values;
}
