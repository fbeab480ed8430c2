/*
 * Keeps an atomic copy of each float parameter the engine reads, indexed by parameter index, and
 * tells the engine when one changes. Listener callbacks store the clamped value and send either a
 * glide-target or a settings notice. The engine later pulls values through readAll or
 * readGlideTargets, which convert from these copies, while snapshot reads the parameters
 * themselves.
 */
#include "shell/ParameterFeed.h"

#include "parameters/EngineUnits.h"

ParameterFeed::ParameterFeed (brantix::ParameterSet& set, juce::AudioProcessor& processor, brantix::Engine& target)
    : parameters (set), engine (target)
{
    const auto& all = processor.getParameters();
    bindings.resize ((size_t) all.size());
    // Sized for every parameter so that any index is valid. Atomics cannot be copied, so the
    // vector is built whole rather than resized.
    latest = std::vector<std::atomic<float>> ((size_t) all.size());

    // The link switch, the inertia, the offset unit and the random amounts
    // are the editor's: the engine never reads them.
    const auto& table = brantix::parameterTable();
    // Only float parameters with an engine unit get a binding. Any other index stays unbound, and
    // its changes are ignored.
    for (auto* parameter : all)
        if (auto* read = dynamic_cast<juce::AudioParameterFloatBrantix*> (parameter))
            if (table[(size_t) read->getParameterIndex()].engineUnit != brantix::EngineUnit::none)
                bindings[(size_t) read->getParameterIndex()] = { read, false };
    for (auto* parameter : { set.hpFreq, set.lpFreq, set.hpReso, set.lpReso })
        bindings[(size_t) parameter->getParameterIndex()].glide = true;

    // Copies the values before connecting and before listening, so the engine's first read already
    // sees the current settings.
    copyLatest();
    engine.connect (*this);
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

void ParameterFeed::copyLatest() noexcept
{
    for (size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i].parameter != nullptr)
            latest[i].store (bindings[i].parameter->get(), std::memory_order_relaxed);
}

void ParameterFeed::reloadAll() noexcept
{
    copyLatest();
    engine.glideTargetWritten();
    engine.settingsWritten();
}

brantix::EngineParameters ParameterFeed::snapshot() const noexcept
{
    return brantix::toEngineUnits (parameters, [] (const juce::AudioParameterFloatBrantix& p) { return p.get(); });
}

void ParameterFeed::readAll (brantix::EngineParameters& into, bool fromScratch) noexcept
{
    // Without fromScratch, the values come from the copies the callbacks keep. With it, they are
    // first refreshed from the parameters.
    if (fromScratch)
        copyLatest();
    into = brantix::toEngineUnits (parameters, [this] (const juce::AudioParameterFloatBrantix& p)
                                   { return latest[(size_t) p.getParameterIndex()].load (std::memory_order_relaxed); });
}

void ParameterFeed::readGlideTargets (brantix::EngineParameters& into) noexcept
{
    const auto value = [this] (const juce::AudioParameterFloatBrantix* p)
    { return latest[(size_t) p->getParameterIndex()].load (std::memory_order_relaxed); };
    // Only the four glide fields change; the rest of `into` keeps what the engine had there.
    into.hpFreq = value (parameters.hpFreq);
    into.lpFreq = value (parameters.lpFreq);
    into.hpReso = value (parameters.hpReso);
    into.lpReso = value (parameters.lpReso);
}

void ParameterFeed::parameterValueChanged (int index, float)
{
    const auto i = (size_t) index;
    if (i >= bindings.size() || bindings[i].parameter == nullptr)
        return;

    // The parameter's own value, as the engine would read it (clamped).
    latest[i].store (bindings[i].parameter->get(), std::memory_order_relaxed);

    if (bindings[i].glide)
        engine.glideTargetWritten();
    else
        engine.settingsWritten();
}
