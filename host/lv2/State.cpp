// save-state: the plug-in's settings bytes as the state interface gives
// them, decoded from the state string into the same file a VST2 host saves.

#include <cstdio>
#include <fstream>

#include "../tool/TempOutput.h"
#include "Tool.h"

namespace bzf::lv2 {

namespace {
// No audio is rendered here, so the instance gets a fixed rate and block size.
constexpr double kStateRate = 48000.0;
constexpr std::uint32_t kStateBlock = 512;
} // namespace

int runSaveState(const std::vector<std::string>& args)
{
    CommonOptions o;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (takeCommon(args, i, o))
            continue;
        if (args[i] == "--out")
            out = tool::optionValue(args, i);
        else
            throw UsageError("unknown option '" + args[i] + "'");
    }
    requireUri(o, "save-state");
    if (out.empty())
        throw UsageError("save-state needs --out FILE");

    Loaded loaded = find(o);
    const auto sets = resolveSets(loaded.description, o);
    const auto states = readStates(o, loaded.description);
    // The plug-in, the edits and the state files are all checked before the temporary output is
    // created.
    tool::TempOutput output(out);
    instantiate(loaded, kStateRate, kStateBlock);
    Instance& instance = *loaded.instance;
    // States go in before the edits, so a --set overrides the restored value.
    restoreStates(instance, states);
    // Queued edits only reach the plug-in at the start of a block, so one silent block runs before
    // saving; with no edits, no block runs.
    if (!sets.empty())
    {
        queueSets(instance, sets);
        runSilentBlock(instance, kStateBlock);
    }
    const auto bytes = instance.saveState();

    std::ofstream file(output.path(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close so that a failure while flushing is caught too; the output is committed
    // only on success.
    if (!file)
        throw host::HostError("cannot write state '" + out + "'");
    output.commit();
    std::printf("saved the state of <%s> to %s (%zu bytes)\n", o.uri.c_str(), out.c_str(), bytes.size());
    return 0;
}

} // namespace bzf::lv2
