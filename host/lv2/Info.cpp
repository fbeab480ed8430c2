/*
 * Loads the plug-in, reads any state files, instantiates it at 48 kHz with 512-frame blocks,
 * restores the states and runs one silent block, then prints its description, ports and
 * parameters. The silent block is needed so that control outputs such as latency and the atom
 * output are written before they are read. Current parameter values come from a settings document
 * the plug-in saves, not from the description, and the events listed last are the patch:Set
 * messages of that single block.
 */
#include <cmath>
#include <cstdio>
#include <map>

#include "Tool.h"

namespace bzf::lv2 {

namespace {

constexpr double kInfoRate = 48000.0;
constexpr std::uint32_t kInfoBlock = 512;

// "?" is reached only by a value outside the enumerators.
const char* kindName(PortKind kind)
{
    switch (kind)
    {
        case PortKind::audioIn: return "audio in";
        case PortKind::audioOut: return "audio out";
        case PortKind::atomIn: return "atom in";
        case PortKind::atomOut: return "atom out";
        case PortKind::controlIn: return "control in";
        case PortKind::controlOut: return "control out";
        case PortKind::other: return "other";
    }
    return "?";
}

// The first item shares the title's line and the rest line up under it; an empty list prints "-".
void printList(const char* title, const std::vector<std::string>& items)
{
    std::printf("%-18s %s\n", title, items.empty() ? "-" : items[0].c_str());
    for (std::size_t i = 1; i < items.size(); ++i)
        std::printf("%-18s %s\n", "", items[i].c_str());
}

std::string number(float v)
{
    // NaN stands for a value the description does not give.
    if (std::isnan(v))
        return "-";
    char text[32];
    // Nine significant digits keep any float distinct from its neighbours: 0.1f prints as
    // 0.100000001.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(v)); // every digit of the float
    return text;
}

} // namespace

int runInfo(const std::vector<std::string>& args)
{
    CommonOptions o;
    o.setsAllowed = false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!takeCommon(args, i, o))
            throw UsageError("unknown option '" + args[i] + "'");
    requireUri(o, "info");

    Loaded loaded = find(o);
    const Description& d = loaded.description;
    // The state files are read before the plug-in is created, so a bad file stops the command
    // first.
    const auto states = readStates(o, loaded.description);
    instantiate(loaded, kInfoRate, kInfoBlock);
    Instance& instance = *loaded.instance;
    restoreStates(instance, states);
    // One silent block makes the plug-in write its control and atom outputs, which the latency
    // line and the reported list read.
    runSilentBlock(instance, kInfoBlock);

    std::printf("%-18s %s\n", "name:", d.name.c_str());
    std::printf("%-18s %s\n", "URI:", d.uri.c_str());
    std::printf("%-18s %s\n", "bundle:", d.bundlePath.c_str());
    std::printf("%-18s %s\n", "binary:", d.binaryPath.c_str());
    printList("required features:", d.requiredFeatures);
    printList("extension data:", d.extensionData);
    for (const auto& ui : d.uis)
        std::printf("%-18s %s (%s) in %s\n", "UI:", ui.uri.c_str(), ui.x11 ? "X11" : "not X11", ui.binaryPath.c_str());
    std::printf("%-18s %u in / %u out\n", "audio:", d.count(PortKind::audioIn), d.count(PortKind::audioOut));
    std::printf("%-18s %g frames\n", "latency:", static_cast<double>(instance.latency()));

    std::printf("ports:             %zu\n", d.ports.size());
    std::printf("  %5s  %-11s %-14s %-16s %-25s %-8s %-8s %-8s %s\n", "index", "kind", "symbol", "name",
                "designation", "default", "minimum", "maximum", "min. size");
    for (const auto& p : d.ports)
    {
        // Shows only the part after the last '#': "…lv2core#latency" prints as "latency"; a
        // designation with no '#' prints whole.
        const auto hash = p.designation.rfind('#');
        const std::string designation = p.designation.empty() ? "-"
                                      : hash == std::string::npos ? p.designation
                                                                  : p.designation.substr(hash + 1);
        std::printf("  %5u  %-11s %-14s %-16s %-25s %-8s %-8s %-8s %s\n", p.index, kindName(p.kind), p.symbol.c_str(),
                    p.name.c_str(), designation.c_str(), number(p.defaultValue).c_str(), number(p.minimum).c_str(),
                    number(p.maximum).c_str(), p.minimumSize > 0 ? std::to_string(p.minimumSize).c_str() : "-");
    }

    // Current values come from the settings document the plug-in saves
    // through its state interface; the LV2 description itself has none.
    std::map<std::string, std::string> values;
    // Changed to "none: …" when no values are found, giving the reason.
    std::string source = "the plug-in's saved settings document";
    try
    {
        // emplace keeps the first value of a name the document repeats.
        for (auto& [name, value] : settingsAttributes(instance.saveState()))
            values.emplace(name, value);
        if (values.empty())
            source = "none: the saved state is not a settings document";
    }
    catch (const host::HostError& e)
    {
        // The HostError's message, such as a missing state interface, is shown as the reason.
        source = std::string("none: ") + e.what();
    }
    std::printf("parameters:        %zu (%s; current values from %s)\n", d.parameters.size(),
                d.pluginOrder ? "in the plug-in's order, by the index --set takes" : "in URI order", source.c_str());
    // Labels are quoted: they hold spaces.
    std::printf("  %5s  %-56s %-34s %-8s %-8s %-9s %s\n", "index", "uri", "\"label\"", "minimum", "maximum", "default",
                "value");
    for (std::size_t i = 0; i < d.parameters.size(); ++i)
    {
        const auto& p = d.parameters[i];
        const auto it = values.find(p.id);
        // Indexes are shown only in the plug-in's order, where they are the ones --set accepts.
        std::printf("  %5s  %-56s %-34s %-8s %-8s %-9s %s\n", d.pluginOrder ? std::to_string(i).c_str() : "-",
                    p.uri.c_str(), ("\"" + p.label + "\"").c_str(), number(p.minimum).c_str(),
                    number(p.maximum).c_str(), number(p.defaultValue).c_str(),
                    it == values.end() ? "-" : it->second.c_str());
    }

    // The lists a host may offer: each parameter with scale points, then
    // one indented line per point.
    std::size_t listed = 0;
    // Counts only parameters that have scale points, the ones listed below.
    for (const auto& p : d.parameters)
        listed += p.scalePoints.empty() ? 0 : 1;
    std::printf("scale points:      %zu parameters\n", listed);
    for (const auto& p : d.parameters)
    {
        if (p.scalePoints.empty())
            continue;
        // The URI is followed by "enumeration" and/or "toggled" when the description marks them.
        std::printf("  %s%s%s\n", p.uri.c_str(), p.enumeration ? " enumeration" : "", p.toggled ? " toggled" : "");
        for (const auto& [value, label] : p.scalePoints)
            std::printf("      %-10s \"%s\"\n", number(value).c_str(), label.c_str());
    }

    // What LV2 hosts learn of parameter changes: the plug-in's patch:Set
    // messages on its atom output, here those of the first block.
    const auto& reported = instance.reportedParameters();
    // These are the patch:Set messages read after the one silent block above, not a running total.
    std::printf("reported on the atom output in the first block: %zu\n", reported.size());
    for (const auto& [uri, value] : reported)
        std::printf("  %-56s %s\n", uri.c_str(), number(value).c_str());
    return 0;
}

} // namespace bzf::lv2
