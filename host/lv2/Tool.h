// bzf-lv2host's commands and what they share: the options every command
// takes, the plug-in loaded from its description, parameter edits and state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tool/Commands.h"
#include "Instance.h"
#include "World.h"

namespace bzf::lv2 {

using tool::UsageError;

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runSaveState(const std::vector<std::string>& args);
int runEditor(const std::vector<std::string>& args);

// Options shared by the commands. Each parser hands every argument to
// takeCommon first and deals with the rest itself.
struct CommonOptions
{
    std::string uri;
    std::string bundle;
    // Restored in the order given; an unchecked one (--unchecked-state) goes to
    // the plug-in as it is, as a host restores a damaged project.
    std::vector<std::pair<std::string, bool>> states; // path, checked
    tool::ParameterSets sets; // key and value as typed
    bool setsAllowed = true;
};

// Consumes args[i] (and its value) if it is the URI or a common option;
// throws UsageError on a bad one.
bool takeCommon(const std::vector<std::string>& args, std::size_t& i, CommonOptions& o);
// Throws UsageError naming the command when the URI is missing.
void requireUri(const CommonOptions& o, const char* command);

// The plug-in found, described and instantiated.
struct Loaded
{
    std::unique_ptr<World> world;
    const LilvPlugin* plugin = nullptr;
    Description description;
    std::unique_ptr<Instance> instance;
};

// Finds and describes the plug-in, its parameters in its own order (read from
// the settings document of an instance made for the purpose); the instance
// is left to instantiate().
Loaded find(const CommonOptions& o);
void instantiate(Loaded& loaded, double sampleRate, std::uint32_t maxBlock);

// The --set edits as parameters and values in their own ranges; every key is
// resolved before any is used. A value is a number from 0 to 1 (mapped into
// the range) or a name of the parameter's scale points. Throws UsageError on
// an unknown key or any other value.
std::vector<std::pair<const Parameter*, float>> resolveSets(const Description& d, const CommonOptions& o);
void queueSets(Instance& instance, const std::vector<std::pair<const Parameter*, float>>& sets);
// Runs one block of silence so that queued edits reach the plug-in.
void runSilentBlock(Instance& instance, std::uint32_t frames);

// Every --state file (a settings document, a VST3 component state or a
// .vstpreset of the plug-in), read before anything is written; throws
// HostError on any other file (see StateFile.h).
std::vector<std::vector<std::uint8_t>> readStates(const CommonOptions& o, const Description& d);
void restoreStates(Instance& instance, const std::vector<std::vector<std::uint8_t>>& states);

// The parameter values in a settings document, by attribute name; empty
// when the bytes are not such a document.
std::vector<std::pair<std::string, std::string>> settingsAttributes(const std::vector<std::uint8_t>& state);

} // namespace bzf::lv2
