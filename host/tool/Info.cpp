/*
 * Loads the module given as the only argument, opens it at 48000 Hz with 512-frame blocks,
 * optionally restores a saved state, and prints a report to stdout: identity and version fields,
 * category and flags, channel counts, delay and tail, the answer to each canDo string, then one
 * row per parameter. State is loaded after the rate and block size are set and before anything is
 * printed, so the parameter values shown are those of the restored state. Errors from loading or
 * from the usage check propagate to the caller.
 */
#include <cstdio>
#include <string>

#include "Commands.h"
#include "bzf/host/ParameterLookup.h"
#include "bzf/host/Plugin.h"

namespace bzf::tool {

namespace {

// Standard canDo strings a host may ask about.
const char* const kCanDoStrings[] = {
    "sendVstEvents",     "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "offline",           "midiProgramNames", "bypass",           "1in1out",             "1in2out",
    "2in1out",           "2in2out",          "2in4out",          "4in2out",             "4in4out",
    "4in8out",           "8in4out",          "8in8out",          "plugAsChannelInsert", "plugAsSend",
    "mixDryWet",         "noRealTime",       "multipass",        "metapass",            "conformsToWindowRules",
};

// Maps the category value the plug-in reports to a readable word; any value outside the known
// categories prints as "?" instead of failing.
const char* categoryName(VstIntPtr c)
{
    switch (c)
    {
        case kPlugCategUnknown: return "unknown";
        case kPlugCategEffect: return "effect";
        case kPlugCategSynth: return "synth";
        case kPlugCategAnalysis: return "analysis";
        case kPlugCategMastering: return "mastering";
        case kPlugCategSpacializer: return "spacializer";
        case kPlugCategRoomFx: return "room fx";
        case kPlugSurroundFx: return "surround fx";
        case kPlugCategRestoration: return "restoration";
        case kPlugCategOfflineProcess: return "offline process";
        case kPlugCategShell: return "shell";
        case kPlugCategGenerator: return "generator";
        default: return "?";
    }
}

// Lists the names of the set flag bits in table order, joined by ", "; bits not in the table are
// ignored and no set bit gives an empty string, so editor plus replacing yields "editor,
// replacing".
std::string flagNames(VstInt32 flags)
{
    static const struct { VstInt32 bit; const char* name; } names[] = {
        { effFlagsHasEditor, "editor" },         { effFlagsCanMono, "mono" },
        { effFlagsCanReplacing, "replacing" },   { effFlagsProgramChunks, "chunks" },
        { effFlagsIsSynth, "synth" },            { effFlagsNoSoundInStop, "no-sound-in-stop" },
        { effFlagsCanDoubleReplacing, "double" },
    };
    std::string s;
    for (const auto& n : names)
        if (flags & n.bit)
            s += (s.empty() ? "" : ", ") + std::string(n.name);
    return s;
}

// Renders the 32-bit ID as four characters, most significant byte first, and puts a dot for any
// byte outside printable ASCII (32 to 126) so the report stays on one line.
std::string fourChars(VstInt32 id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = static_cast<char>((static_cast<unsigned>(id) >> shift) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '.';
    }
    return s;
}

const char* canDoWord(VstIntPtr answer)
{
    // Follows the VST canDo convention: a positive answer means yes, a negative one no, and zero
    // that the plug-in does not know.
    return answer > 0 ? "yes" : answer < 0 ? "no" : "?";
}

} // namespace

int runInfo(const std::vector<std::string>& args)
{
    // Accepts exactly the module path, or the path followed by --state and a file; two arguments,
    // or any other word in second place, is a usage error.
    const bool withState = args.size() == 3 && args[1] == "--state";
    if (args.size() != 1 && !withState)
        throw UsageError("info takes the module path and optionally --state FILE");

    auto plugin = host::Plugin::load(args[0]);
    plugin->open();
    plugin->setSampleRate(48000.0);
    plugin->setBlockSize(512);
    if (withState)
        loadState(*plugin, args[2]);
    AEffect* e = plugin->effect();

    std::printf("module:          %s\n", args[0].c_str());
    std::printf("entry point:     %s\n", plugin->module().entryName().c_str());
    std::printf("effect name:     %s\n", plugin->effectName().c_str());
    std::printf("vendor:          %s\n", plugin->vendorString().c_str());
    std::printf("product:         %s\n", plugin->productString().c_str());
    std::printf("unique ID:       0x%08X '%s'\n", static_cast<unsigned>(e->uniqueID), fourChars(e->uniqueID).c_str());
    std::printf("version:         0x%08X (%d)\n", static_cast<unsigned>(e->version), e->version);
    const VstIntPtr vendorVersion = plugin->vendorVersion();
    // VstIntPtr is pointer-sized, so it is widened to long long before being printed as hex and
    // decimal.
    std::printf("vendor version:  0x%08llX (%lld)\n", static_cast<unsigned long long>(vendorVersion),
                static_cast<long long>(vendorVersion));
    std::printf("VST version:     %lld\n", static_cast<long long>(plugin->vstVersion()));
    const VstIntPtr category = plugin->plugCategory();
    std::printf("category:        %lld (%s)\n", static_cast<long long>(category), categoryName(category));
    std::printf("flags:           0x%08X (%s)\n", static_cast<unsigned>(e->flags), flagNames(e->flags).c_str());
    std::printf("inputs:          %d\n", e->numInputs);
    std::printf("outputs:         %d\n", e->numOutputs);
    std::printf("programs:        %d\n", e->numPrograms);
    std::printf("initial delay:   %d\n", e->initialDelay);
    std::printf("tail size:       %lld\n", static_cast<long long>(plugin->tailSize()));

    std::printf("canDo:\n");
    for (const char* what : kCanDoStrings)
    {
        const VstIntPtr answer = plugin->canDo(what);
        std::printf("  %-24s %2lld (%s)\n", what, static_cast<long long>(answer), canDoWord(answer));
    }

    const auto ids = host::parameterIds(*plugin);
    const int n = plugin->numParams();
    std::printf("parameters:      %d\n", n);
    std::printf("  %5s  %-24s %-32s %-10s %-9s %s\n", "index", "id", "name", "label", "value", "display");
    for (int i = 0; i < n; ++i)
    {
        // The ID list can be shorter than the parameter count; indices past its end show "-"
        // rather than reading out of range.
        const std::string id = i < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(i)] : "-";
        std::printf("  %5d  %-24s %-32s %-10s %-9.6f %s\n", i, id.c_str(), plugin->parameterName(i).c_str(),
                    plugin->parameterLabel(i).c_str(), static_cast<double>(plugin->parameter(i)),
                    plugin->parameterDisplay(i).c_str());
    }
    plugin->close();
    return 0;
}

} // namespace bzf::tool
