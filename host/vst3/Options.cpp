// Parameter edits and state files shared by the commands.

#include "SetValue.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "bzf/host/StateFile.h"
#include "bzf/host/VstPreset.h"

namespace bzf::vst3 {

bool takePluginOption(const std::vector<std::string>& args, std::size_t& i, PluginOptions& o)
{
    const std::string& a = args[i];
    if (a == "--state")
        o.state = tool::optionValue(args, i);
    else if (a == "--set")
        o.sets.push_back(tool::parseSet(tool::optionValue(args, i)));
    else if (!a.empty() && a[0] == '-')
        return false;
    else if (o.bundle.empty())
        o.bundle = a;
    else
        throw UsageError("unexpected argument '" + a + "'");
    return true;
}

void requireBundle(const PluginOptions& o, const char* command)
{
    if (o.bundle.empty())
        throw UsageError(std::string(command) + " needs a bundle path");
}

void applyPluginOptions(Vst3Plugin& plugin, const PluginOptions& o)
{
    if (!o.state.empty())
        loadStateFile(plugin, o.state);
    applySets(plugin, o.sets);
}

void applySets(Vst3Plugin& plugin, const ParameterSets& sets)
{
    if (sets.empty())
        return;
    const auto ids = plugin.parameterIds();
    std::vector<std::pair<int, float>> resolved;
    for (const auto& [key, value] : sets)
    {
        const auto index = plugin.findParameter(key, ids);
        if (!index)
            throw UsageError("unknown parameter '" + key + "' (not an index below "
                             + std::to_string(plugin.numParams()) + ", a parameter name or a parameter ID)");
        const int i = *index;
        auto normalised = tool::normalisedNumber(value);
        if (!normalised)
            normalised = tool::valueFromPluginText([&](float from) {
                plugin.setParameter(i, from);
                plugin.flushEdits();
                return plugin.parameter(i).getValueForText(juce::String::fromUTF8(value.c_str()));
            });
        if (!normalised)
            tool::throwUnreadableValue(key, value);
        resolved.emplace_back(i, *normalised);
    }
    for (const auto& [index, value] : resolved)
        plugin.setParameter(index, value);
    plugin.flushEdits();
}

void loadStateFile(Vst3Plugin& plugin, const std::string& path, bool checked)
{
    if (!checked)
    {
        plugin.setComponentState(host::readStateBytes(path));
        return;
    }
    const FactoryInfo factory = plugin.factory();
    const auto* effect = factory.find(kAudioModuleClass);
    host::StateOwner owner { "'" + plugin.bundlePath() + "'", plugin.parameterIds(), [&](const std::string& classId) {
                                return effect != nullptr && host::sameClassId(classId, effect->classId);
                            } };
    const auto state = host::readStateFile(path, owner);
    // A preset goes through the SDK's own preset reader as well (which
    // checks the class ID and hands the state to the component and the
    // controller), so that a file this tool accepts is one VST3 hosts take.
    if (!state.vstPreset.empty() && !plugin.setVstPreset(state.vstPreset))
        throw HostError("state '" + path + "' is refused by the VST3 SDK's preset reader");
    // The component state whole, as a host gives a saved one (the wrapper
    // passes a plain document on to the plug-in byte for byte); this also
    // brings the framework host's parameter values up to date.
    plugin.setComponentState(state.componentState);
}

} // namespace bzf::vst3
