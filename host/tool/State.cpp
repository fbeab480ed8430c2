// Parameter edits and saved states shared by the commands, and save-state.

#include <cstdio>
#include <fstream>

#include "Commands.h"
#include "SetValue.h"
#include "bzf/host/ParameterLookup.h"
#include "bzf/host/Plugin.h"
#include "bzf/host/StateFile.h"
#include "bzf/host/VstPreset.h"

namespace bzf::tool {

// Resolves every edit to a parameter index and a normalised value first, then sets the values in
// the given order. An unknown key or an unreadable value therefore throws before the final values
// are set, and a parameter edited twice ends with the later value.
void applySets(host::Plugin& plugin, const ParameterSets& sets)
{
    if (sets.empty())
        return;
    const auto ids = host::parameterIds(plugin);
    std::vector<std::pair<int, float>> resolved;
    for (const auto& [key, value] : sets)
    {
        // The key may be an index, a name or an ID; the ID list is read once above and shared by
        // all keys.
        const auto index = host::findParameter(plugin, key, ids);
        if (!index)
            throw UsageError("unknown parameter '" + key + "' (not an index below "
                             + std::to_string(plugin.numParams()) + ", a parameter name or a parameter ID)");
        const int i = *index;
        // A plain number is taken as the normalised value. Other text goes to the plug-in, which
        // reads it with the parameter set to the starting value `from`; the lambda gives back
        // `from` unchanged when the plug-in refuses the text.
        auto normalised = normalisedNumber(value);
        if (!normalised)
            normalised = valueFromPluginText([&](float from) {
                plugin.setParameter(i, from);
                return plugin.setParameterFromText(i, value) ? plugin.parameter(i) : from;
            });
        if (!normalised)
            throwUnreadableValue(key, value);
        resolved.emplace_back(i, *normalised);
    }
    for (const auto& [index, value] : resolved)
        plugin.setParameter(index, value);
}

// Reads a state file or .vstpreset, accepting a preset only when its 32-digit class ID ends with
// this plug-in's unique ID, then hands the document to the plug-in as a chunk.
void loadState(host::Plugin& plugin, const std::string& path)
{
    // A framework build of the plug-in ends its VST3 class ID with its VST2
    // unique ID: a .vstpreset of another ID is another plug-in's.
    char uniqueId[9];
    // Eight upper-case, zero-padded hex digits plus the terminator fill the nine bytes: a unique
    // ID of 0x12AB gives "000012AB".
    std::snprintf(uniqueId, sizeof(uniqueId), "%08X", static_cast<unsigned>(plugin.effect()->uniqueID));
    host::StateOwner owner { "this module", host::parameterIds(plugin), [&](const std::string& classId) {
                                // Characters 24 to 31 are the last eight hex digits of the class
                                // ID.
                                return classId.size() == 32 && host::sameClassId(classId.substr(24), uniqueId);
                            } };
    const auto state = host::readStateFile(path, owner);
    // Tested after the file is read, so a bad file is reported before a module that keeps no
    // chunks.
    if ((plugin.effect()->flags & effFlagsProgramChunks) == 0)
        throw host::HostError("module '" + plugin.module().path() + "' keeps no state chunks");
    plugin.setChunk(state.document, false);
}

// Writes the chunk's raw bytes straight to path, replacing any file there; an empty chunk is an
// error, so no empty state file is written.
void saveState(host::Plugin& plugin, const std::string& path)
{
    const auto bytes = plugin.chunk(false);
    if (bytes.empty())
        throw host::HostError("module '" + plugin.module().path() + "' gave no state");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, so a failure at open, at write or at the final flush ends here.
    if (!out)
        throw host::HostError("cannot write state '" + path + "'");
}

int runSaveState(const std::vector<std::string>& args)
{
    std::string module, from, out;
    ParameterSets sets;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--state")
            from = value();
        else if (a == "--out")
            out = value();
        else if (a == "--set")
            sets.push_back(parseSet(value()));
        else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option '" + a + "'");
        else if (module.empty())
            module = a;
        else
            throw UsageError("unexpected argument '" + a + "'");
    }
    // The module path is the first argument that does not start with '-'.
    if (module.empty())
        throw UsageError("save-state needs a module path");
    if (out.empty())
        throw UsageError("save-state needs --out FILE");

    // The order matters: the plug-in is opened, the --state file loads, the --set edits apply on
    // top of it, and the state is saved before close.
    auto plugin = host::Plugin::load(module);
    plugin->open();
    if (!from.empty())
        loadState(*plugin, from);
    applySets(*plugin, sets);
    saveState(*plugin, out);
    plugin->close();
    std::printf("saved the state of %s to %s\n", module.c_str(), out.c_str());
    return 0;
}

} // namespace bzf::tool
