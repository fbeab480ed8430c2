// What the commands share: options, loading, parameter edits and state files.

#include "../tool/SetValue.h"
#include "Tool.h"
#include "bzf/host/SameName.h"
#include "bzf/host/SettingsChunk.h"
#include "bzf/host/StateFile.h"
#include "bzf/host/VstPreset.h"

namespace bzf::lv2 {

namespace {

// LV2 descriptions carry no VST3 class ID; the tool knows that of the
// plug-in it is built with, so that its .vstpresets load here too.
struct KnownClassId
{
    const char* uri;
    const char* classId;
};
// Only URIs listed here have a class ID they accept; a .vstpreset for any other plug-in is judged
// with no ID matching.
constexpr KnownClassId kKnownClassIds[] = {
    { "https://brantix.example/plugins/zephrin-filter", "ABCDEF019182FAEB4272747857617839" },
};

// Goes by the first entry whose URI matches exactly and compares class IDs without regard to
// hex-digit case; a URI missing from the table owns no class ID at all.
bool ownsClassId(const std::string& uri, const std::string& classId)
{
    for (const auto& known : kKnownClassIds)
        if (uri == known.uri)
            return host::sameClassId(classId, known.classId);
    return false;
}

// The parameters in the order of the settings document a fresh instance
// saves: the plug-in's own, which the VST2 and VST3 tools index by.
void orderParameters(const LilvPlugin* plugin, Description& d)
{
    // The names of the root attributes of a fresh instance's saved settings document, in document
    // order, become the parameter order.
    std::vector<std::string> ids;
    try
    {
        // A throwaway instance at a fixed rate and block size, used only to save its default
        // state; it is freed when the try block ends.
        Instance probe(plugin, d, 48000.0, 512);
        for (const auto& [name, value] : settingsAttributes(probe.saveState()))
            ids.push_back(name);
    }
    catch (const host::HostError&)
    {
        // Any HostError, from instantiating or from saving, leaves the description untouched.
        return; // no document: the description's order, without indexes
    }
    // An empty list means the saved state was not a settings document, so the description's order
    // stays too.
    if (!ids.empty())
        d.orderParameters(ids);
}

// A --set value in the parameter's own range.
float valueFor(const Parameter& p, const std::string& key, const std::string& value)
{
    // A normalised number is scaled linearly into the range: with minimum 20, maximum 20000 and
    // 0.5, the value is 20 + 0.5 × 19980 = 10010.
    if (const auto normalised = tool::normalisedNumber(value))
        return p.minimum + *normalised * (p.maximum - p.minimum);
    // Otherwise the first scale point whose label matches by sameName gives its value as it
    // stands.
    for (const auto& [point, label] : p.scalePoints)
        if (host::sameName(label, value))
            return point;
    throw UsageError("bad --set value '" + value + "' for '" + key
                     + "': LV2 has no call that reads a value's text, so bzf-lv2host takes a number from 0 to 1"
                     + (p.scalePoints.empty() ? "" : " or a name from the parameter's list (see info)") + " there");
}

} // namespace

// Takes the option at args[i], passing i on so optionValue can take its value too; returns false
// for a dash option it does not know, so the caller can try its own or reject it. --set counts as
// unknown when setsAllowed is false. The first bare argument is the URI and a second one throws.
bool takeCommon(const std::vector<std::string>& args, std::size_t& i, CommonOptions& o)
{
    const std::string& a = args[i];
    if (a == "--bundle")
        o.bundle = tool::optionValue(args, i);
    else if (a == "--state")
        o.states.emplace_back(tool::optionValue(args, i), true);
    else if (a == "--unchecked-state")
        o.states.emplace_back(tool::optionValue(args, i), false);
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

// The World is kept in Loaded next to the plugin and description that come from it, and the
// parameter order is settled here, before any --set resolves an index.
Loaded find(const CommonOptions& o)
{
    Loaded loaded;
    loaded.world = std::make_unique<World>(o.bundle);
    loaded.plugin = loaded.world->plugin(o.uri);
    loaded.description = loaded.world->describe(loaded.plugin);
    orderParameters(loaded.plugin, loaded.description);
    return loaded;
}

// Replaces any instance already held, freeing it.
void instantiate(Loaded& loaded, double sampleRate, std::uint32_t maxBlock)
{
    loaded.instance = std::make_unique<Instance>(loaded.plugin, loaded.description, sampleRate, maxBlock);
}

// Every --set is resolved before anything is queued, so one bad key or value throws with nothing
// sent; command-line order is kept, and a key given twice yields two entries, the later queued
// after.
std::vector<std::pair<const Parameter*, float>> resolveSets(const Description& d, const CommonOptions& o)
{
    std::vector<std::pair<const Parameter*, float>> resolved;
    for (const auto& [key, value] : o.sets)
    {
        const Parameter* p = d.findParameter(key);
        if (p == nullptr)
            throw UsageError("unknown parameter '" + key + "' (not a parameter index, ID or label of <" + d.uri
                             + ">)");
        resolved.emplace_back(p, valueFor(*p, key, value));
    }
    return resolved;
}

void queueSets(Instance& instance, const std::vector<std::pair<const Parameter*, float>>& sets)
{
    for (const auto& [parameter, value] : sets)
        instance.queueParameter(*parameter, value);
}

// The inputs are zero-filled and the outputs dropped; frames must not exceed the maximum block
// given at instantiate, or process throws.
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

// Checked states go through readStateFile against the plug-in's name, its parameter IDs and the
// class IDs it owns, keeping only the document; unchecked ones are the file's raw bytes.
std::vector<std::vector<std::uint8_t>> readStates(const CommonOptions& o, const Description& d)
{
    host::StateOwner owner { "<" + d.uri + ">", {}, [&](const std::string& classId) { return ownsClassId(d.uri, classId); } };
    for (const auto& p : d.parameters)
        owner.parameterIds.push_back(p.id);
    std::vector<std::vector<std::uint8_t>> states;
    for (const auto& [path, checked] : o.states)
        states.push_back(checked ? host::readStateFile(path, owner).document : host::readStateBytes(path));
    return states;
}

// Restored in command-line order, so a later state overrides what an earlier one set.
void restoreStates(Instance& instance, const std::vector<std::vector<std::uint8_t>>& states)
{
    for (const auto& bytes : states)
        instance.restoreState(bytes);
}

// Empty when the chunk holds no XML or its root attributes cannot be read; callers take empty to
// mean "not a settings document".
std::vector<std::pair<std::string, std::string>> settingsAttributes(const std::vector<std::uint8_t>& state)
{
    const auto xml = host::xmlFromChunk(state);
    if (!xml)
        return {};
    auto attributes = host::rootAttributes(*xml);
    return attributes ? *attributes : std::vector<std::pair<std::string, std::string>> {};
}

} // namespace bzf::lv2
