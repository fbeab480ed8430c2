/*
 * Implements info for a VST3 bundle. The bundle path and any --state or --unchecked-state files
 * are read in order, the plug-in is loaded and each state applied. It then prints the factory's
 * classes, the buses, latency, tail, the layout of the component state and a tab-separated table
 * of every parameter. busList and describeState each format one line.
 */
#include <cstdio>
#include <string>

#include "bzf/host/ComponentState.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"

namespace bzf::vst3 {

namespace {

// Formats as "2 buses: Main (2 channels), Sidechain (2 channels, disabled)"; a plug-in with no
// buses gives "0 buses".
std::string busList(juce::AudioPluginInstance& p, bool input)
{
    const int buses = p.getBusCount(input);
    std::string s = std::to_string(buses) + (buses == 1 ? " bus" : " buses");
    for (int i = 0; i < buses; ++i)
    {
        const auto* bus = p.getBus(input, i);
        s += (i == 0 ? ": " : ", ") + bus->getName().toStdString() + " ("
           + std::to_string(bus->getNumberOfChannels()) + " channels"
           + (bus->isEnabled() ? "" : ", disabled") + ")";
    }
    return s;
}

// The wrapper's own data after the document: the bypass switch it keeps.
std::string describeState(const std::vector<std::uint8_t>& state)
{
    // The state is split into the settings document and the wrapper's tail: 1200 bytes with a
    // 1000-byte document print a 200-byte tail. Wrapper data that is not a readable ValueTree
    // leaves only the sizes.
    const auto split = host::splitComponentState(state);
    std::string s = std::to_string(state.size()) + " bytes: settings document "
                  + std::to_string(split.document.size()) + " bytes";
    if (!split.hasWrapperTail)
        return s + ", no wrapper data";
    s += ", wrapper tail " + std::to_string(state.size() - split.document.size()) + " bytes";
    const auto tree = juce::ValueTree::readFromData(split.wrapperData.data(), split.wrapperData.size());
    if (tree.isValid())
    {
        s += " (" + tree.getType().toString().toStdString();
        // Each property prints as name=value after the tree's type.
        for (int i = 0; i < tree.getNumProperties(); ++i)
            s += " " + tree.getPropertyName(i).toString().toStdString() + "="
               + tree.getProperty(tree.getPropertyName(i)).toString().toStdString();
        s += ")";
    }
    return s;
}

} // namespace

int runInfo(const std::vector<std::string>& args)
{
    // Several --state files load one after the other, as a host restores
    // states in turn; each must take effect or leave the last one in place.
    std::string bundle;
    // The flag is true for --state and false for --unchecked-state, which loadStateFile reads as
    // raw component bytes without checking the file's owner.
    std::vector<std::pair<std::string, bool>> states; // path, checked
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--state")
            states.emplace_back(tool::optionValue(args, i), true);
        else if (args[i] == "--unchecked-state")
            states.emplace_back(tool::optionValue(args, i), false);
        else if (!args[i].empty() && args[i][0] == '-')
            throw UsageError("unknown option '" + args[i] + "'");
        else if (bundle.empty())
            bundle = args[i];
        else
            throw UsageError("unexpected argument '" + args[i] + "'");
    }
    if (bundle.empty())
        throw UsageError("info needs a bundle path");

    auto plugin = Vst3Plugin::load(bundle);
    // Applied in command-line order before anything is printed, so every value below shows the
    // plug-in after the last state.
    for (const auto& [state, checked] : states)
        loadStateFile(*plugin, state, checked);
    auto& p = plugin->instance();
    const FactoryInfo factory = plugin->factory();
    // Only the first class of each category is used; a missing controller class prints "-", and a
    // missing audio module class is an error.
    const FactoryClass* component = factory.find(kAudioModuleClass);
    const FactoryClass* controller = factory.find(kControllerClass);
    if (component == nullptr)
        throw HostError("the factory of '" + bundle + "' lists no audio module class");

    std::printf("bundle:           %s\n", bundle.c_str());
    std::printf("module:           %s\n", plugin->binaryPath().c_str());
    std::printf("name:             %s\n", component->name.c_str());
    std::printf("vendor:           %s\n", component->vendor.c_str());
    std::printf("version:          %s\n", component->version.c_str());
    std::printf("categories:       %s\n", component->subCategories.c_str());
    std::printf("SDK version:      %s\n", component->sdkVersion.c_str());
    std::printf("component class:  %s\n", component->classId.c_str());
    std::printf("controller class: %s\n", controller != nullptr ? controller->classId.c_str() : "-");
    std::printf("factory vendor:   %s\n", factory.vendor.c_str());
    std::printf("factory URL:      %s\n", factory.url.c_str());
    std::printf("factory e-mail:   %s\n", factory.email.c_str());
    std::printf("factory classes:  %zu\n", factory.classes.size());
    for (const auto& c : factory.classes)
        std::printf("  %s  %-28s %s\n", c.classId.c_str(), c.category.c_str(), c.name.c_str());
    std::printf("inputs:           %s\n", busList(p, true).c_str());
    std::printf("outputs:          %s\n", busList(p, false).c_str());
    std::printf("latency:          %d samples\n", plugin->reportedLatency());
    std::printf("tail:             %g s\n", p.getTailLengthSeconds());
    std::printf("state:            %s\n", describeState(plugin->componentState()).c_str());

    // The ID list can be shorter than the parameter count; parameters past its end print "-".
    const auto ids = plugin->parameterIds();
    const int n = plugin->numParams();
    std::printf("parameters:       %d\n", n);
    // Tab-separated: names and texts have spaces.
    std::printf("index\tvst3 id\tid\tname\tunits\tdefault\tvalue\tsteps\tflags\ttext\n");
    for (int i = 0; i < n; ++i)
    {
        auto& param = plugin->parameter(i);
        // The flags column joins "automatable" and "bypass" with a comma, or prints "-" when
        // neither applies.
        std::string flags;
        if (param.isAutomatable())
            flags = "automatable";
        if (plugin->isBypass(i))
            flags += flags.empty() ? "bypass" : ",bypass";
        const std::string id = i < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(i)] : "-";
        // Default and current values are normalised numbers with six decimals, names are cut at
        // 1024 characters, and the last column is the plug-in's text for the current value.
        std::printf("%d\t%s\t%s\t%s\t%s\t%.6f\t%.6f\t%d\t%s\t%s\n", i, plugin->vst3Id(i).c_str(), id.c_str(),
                    param.getName(1024).toRawUTF8(), param.getLabel().toRawUTF8(),
                    static_cast<double>(param.getDefaultValue()), static_cast<double>(param.getValue()),
                    plugin->stepCount(i), flags.empty() ? "-" : flags.c_str(),
                    param.getCurrentValueAsText().toRawUTF8());
    }
    return 0;
}

} // namespace bzf::vst3
