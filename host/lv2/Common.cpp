// What the commands share: options, loading, parameter edits and state files.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Tool.h"
#include "bzf/host/SettingsChunk.h"

namespace bzf::lv2 {

bool takeCommon(const std::vector<std::string>& args, std::size_t& i, CommonOptions& o)
{
    const std::string& a = args[i];
    if (a == "--bundle")
        o.bundle = tool::optionValue(args, i);
    else if (a == "--state")
        o.states.push_back(tool::optionValue(args, i));
    else if (a == "--set" && o.setsAllowed)
        o.sets.push_back(tool::parseSet(tool::optionValue(args, i)));
    else if (!a.empty() && a[0] == '-')
        return false;
    else if (o.uri.empty())
        o.uri = a;
    else
        throw UsageError("unexpected argument '" + a + "'");
    return true;
}

void requireUri(const CommonOptions& o, const char* command)
{
    if (o.uri.empty())
        throw UsageError(std::string(command) + " needs a plug-in URI");
}

Loaded find(const CommonOptions& o)
{
    Loaded loaded;
    loaded.world = std::make_unique<World>(o.bundle);
    loaded.plugin = loaded.world->plugin(o.uri);
    loaded.description = loaded.world->describe(loaded.plugin);
    return loaded;
}

void instantiate(Loaded& loaded, double sampleRate, std::uint32_t maxBlock)
{
    loaded.instance = std::make_unique<Instance>(loaded.plugin, loaded.description, sampleRate, maxBlock);
}

std::vector<std::pair<const Parameter*, float>> resolveSets(const Description& d, const CommonOptions& o)
{
    std::vector<std::pair<const Parameter*, float>> resolved;
    for (const auto& [key, normalised] : o.sets)
    {
        const Parameter* p = d.findParameter(key);
        if (p == nullptr)
            throw UsageError("unknown parameter '" + key + "' (not a parameter ID or label of <" + d.uri + ">)");
        // The description's range: the plug-in maps the value back into 0..1.
        const double value = p->minimum + static_cast<double>(normalised) * (p->maximum - p->minimum);
        resolved.emplace_back(p, static_cast<float>(value));
    }
    return resolved;
}

void queueSets(Instance& instance, const std::vector<std::pair<const Parameter*, float>>& sets)
{
    for (const auto& [parameter, value] : sets)
        instance.queueParameter(*parameter, value);
}

void runSilentBlock(Instance& instance, std::uint32_t frames)
{
    std::vector<std::vector<float>> in(instance.numAudioInputs(), std::vector<float>(frames));
    std::vector<std::vector<float>> out(instance.numAudioOutputs(), std::vector<float>(frames));
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    for (const auto& b : in)
        inPtrs.push_back(b.data());
    for (auto& b : out)
        outPtrs.push_back(b.data());
    instance.process(inPtrs.data(), outPtrs.data(), frames);
}

std::vector<std::vector<std::uint8_t>> readStates(const CommonOptions& o, const Description& d)
{
    std::vector<std::string> ids;
    for (const auto& p : d.parameters)
        ids.push_back(p.id);
    std::vector<std::vector<std::uint8_t>> states;
    for (const auto& path : o.states)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw host::HostError("cannot read state '" + path + "'");
        states.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (states.back().empty())
            throw host::HostError("state '" + path + "' is empty");
        if (!host::isSettingsDocumentFor(states.back(), ids))
            std::fprintf(stderr, "bzf-lv2host: warning: state '%s' is not a settings document of <%s>\n",
                         path.c_str(), d.uri.c_str());
    }
    return states;
}

void restoreStates(Instance& instance, const std::vector<std::vector<std::uint8_t>>& states)
{
    for (const auto& bytes : states)
        instance.restoreState(bytes);
}

std::vector<std::pair<std::string, std::string>> settingsAttributes(const std::vector<std::uint8_t>& state)
{
    const auto xml = host::xmlFromChunk(state);
    if (!xml)
        return {};
    auto attributes = host::rootAttributes(*xml);
    return attributes ? *attributes : std::vector<std::pair<std::string, std::string>> {};
}

} // namespace bzf::lv2
