/*
 * Wraps a VST3 module hosted through the framework's VST3 format. load finds the platform library
 * inside the bundle, has the format list its types, and creates an instance of the first one.
 * Parameter access goes through the instance's parameter list, where an out-of-range index throws
 * HostError. The component state is unpacked from, and packed into, the framework's XML state
 * wrapper. Presets and the processor's own latency are reached through an extensions visitor that
 * acts only on a VST3 client.
 */
#include "Vst3Plugin.h"

#include <cctype>

#if !defined(_WIN32)
 #include <sys/utsname.h>
#endif

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include "bzf/host/ComponentState.h"
#include "Vst3Commands.h"
#include "bzf/host/SameName.h"
#include "bzf/host/SettingsChunk.h"

namespace bzf::vst3 {

namespace {

juce::String juceString(const std::string& s) { return juce::String::fromUTF8(s.c_str(), static_cast<int>(s.size())); }

std::string stdString(const juce::String& s) { return s.toStdString(); }

// The library inside a bundle, in the layout of VST 3.6.10 and later:
// Contents/<architecture>/<bundle name>.<so|vst3>.
juce::File binaryInBundle(const juce::File& bundle)
{
#if defined(_WIN32)
    // Windows always looks in the x86_64-win folder.
    const juce::String folder = "x86_64-win", extension = ".vst3";
#else
    struct utsname names;
    // A failed uname falls back to x86_64. For example, Foo.vst3 on aarch64 gives
    // Contents/aarch64-linux/Foo.so.
    const juce::String machine = uname(&names) == 0 ? juce::String(names.machine) : juce::String("x86_64");
    const juce::String folder = machine + "-linux", extension = ".so";
#endif
    return bundle.getChildFile("Contents").getChildFile(folder).getChildFile(
        bundle.getFileNameWithoutExtension() + extension);
}

} // namespace

std::unique_ptr<Vst3Plugin> Vst3Plugin::load(const std::string& bundle, double sampleRate, int blockSize)
{
    const juce::File path = juce::File::getCurrentWorkingDirectory().getChildFile(juceString(bundle));
    if (!path.exists())
        throw HostError("cannot open '" + bundle + "': no such file or folder");
    if (!path.hasFileExtension(".vst3"))
        throw HostError("'" + bundle + "' is not a VST3 module (expected a .vst3 bundle folder)");

    // A bundle folder is searched inside; a plain file is taken as the module itself, which only
    // Windows then accepts.
    const juce::File binary = path.isDirectory() ? binaryInBundle(path) : path;
#if !defined(_WIN32)
    if (!path.isDirectory())
        throw HostError("'" + bundle + "' is not a VST3 bundle folder");
#endif
    if (!binary.existsAsFile())
        throw HostError("'" + bundle + "' holds no module for this platform ("
                        + stdString(binary.getRelativePathFrom(path)) + " is missing)");

    // The framework's host takes the bundle on Linux and the library itself on Windows.
#if defined(_WIN32)
    const juce::String identifier = binary.getFullPathName();
#else
    const juce::String identifier = path.getFullPathName();
#endif

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, identifier);
    // An empty list means the module did not load or has no plug-in type the format recognises.
    if (types.isEmpty())
        throw HostError("'" + bundle + "' did not load or lists no audio effect (no VST3 factory, or a "
                        "library for another system)");

    auto plugin = std::unique_ptr<Vst3Plugin>(new Vst3Plugin());
    plugin->bundle_ = bundle;
    plugin->binary_ = stdString(binary.getFullPathName());
    // Only the first listed type is instantiated; any further ones are ignored.
    plugin->description_ = *types[0];

    juce::String error;
    plugin->instance_ = format.createInstanceFromDescription(plugin->description_, sampleRate, blockSize, error);
    if (plugin->instance_ == nullptr)
        throw HostError("cannot create '" + stdString(plugin->description_.name) + "' from '" + bundle
                        + "': " + stdString(error.isEmpty() ? juce::String("no instance") : error));
    return plugin;
}

Vst3Plugin::~Vst3Plugin()
{
    // Guards against a Vst3Plugin whose instance creation failed.
    if (instance_ != nullptr)
        instance_->releaseResources();
}

int Vst3Plugin::numParams() const { return instance_->getParameters().size(); }

juce::AudioProcessorParameter& Vst3Plugin::parameter(int index) const
{
    // The framework's array indexing yields null for an out-of-range index, which becomes a
    // HostError here instead of a crash.
    auto* p = instance_->getParameters()[index];
    if (p == nullptr)
        throw HostError("no parameter " + std::to_string(index));
    return *p;
}

std::string Vst3Plugin::vst3Id(int index) const
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter(index)))
        return stdString(hosted->getParameterID());
    // A dash when the parameter is not a hosted VST3 parameter, so it has no ParamID.
    return "-";
}

bool Vst3Plugin::isBypass(int index) const { return instance_->getBypassParameter() == &parameter(index); }

int Vst3Plugin::stepCount(int index) const
{
    // The framework reports stepCount + 1 steps, or its default for 0.
    const int steps = parameter(index).getNumSteps();
    // For example, an on/off switch reports 2 steps, which becomes VST3 step count 1.
    return steps == juce::AudioProcessor::getDefaultNumParameterSteps() ? 0 : steps - 1;
}

std::vector<std::string> Vst3Plugin::parameterIds()
{
    // The document names the plug-in's own parameters, which come first.
    int own = numParams();
    // Trailing bypass parameters are dropped: 12 parameters ending in the bypass leave 11 for the
    // document to name.
    while (own > 0 && isBypass(own - 1))
        --own;
    return host::parameterIdsFromChunk(settingsDocument(), own);
}

std::optional<int> Vst3Plugin::findParameter(const std::string& key, const std::vector<std::string>& ids) const
{
    const int n = numParams();
    if (key.empty())
        return std::nullopt;
    // At most 9 digits, so stoi cannot overflow an int.
    bool digits = key.size() <= 9;
    for (char c : key)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    // An index out of range falls through to the name and ID matches, so "12" with 10 parameters
    // can still match a parameter named "12".
    if (digits && std::stoi(key) < n)
        return std::stoi(key);
    for (int i = 0; i < n; ++i)
        if (host::sameName(stdString(parameter(i).getName(1024)), key))
            return i;
    // Only the first n IDs are compared, so a longer ID list cannot produce an index past the
    // parameters.
    for (std::size_t i = 0; i < ids.size() && static_cast<int>(i) < n; ++i)
        if (host::sameName(ids[i], key))
            return static_cast<int>(i);
    return std::nullopt;
}

void Vst3Plugin::setParameter(int index, float value) { parameter(index).setValue(value); }

void Vst3Plugin::flushEdits()
{
    // The host flushes its queue of controller edits whenever it takes the state.
    juce::MemoryBlock unused;
    // Only the side effect of flushing is wanted; the state itself is discarded.
    instance_->getStateInformation(unused);
}

std::vector<std::uint8_t> Vst3Plugin::componentState()
{
    // The framework's host wraps the component's and the controller's states
    // in a document of its own; the component's is inside in base64.
    juce::MemoryBlock wrapped;
    instance_->getStateInformation(wrapped);
    // Throws when the wrapper is missing, has no IComponent child, or holds invalid base64.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), static_cast<int>(wrapped.getSize()));
    const auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock state;
    if (component == nullptr || !state.fromBase64Encoding(component->getAllSubText()))
        throw HostError("the component of '" + bundle_ + "' gave no state");
    const auto* bytes = static_cast<const std::uint8_t*>(state.getData());
    return std::vector<std::uint8_t>(bytes, bytes + state.getSize());
}

namespace {

// The framework's host reaches the SDK's preset file code only through its
// extensions visitor.
template <typename Use>
void withVst3Client(juce::AudioPluginInstance& instance, Use use)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor(Use& u) : use(u) {}
        void visitVST3Client(const VST3Client& client) override { use(client); }
        Use& use;
    } visitor { use };
    // When the instance is not a VST3 client, the callback never runs and the caller keeps its
    // initial value.
    instance.getExtensions(visitor);
}

} // namespace

int Vst3Plugin::reportedLatency()
{
    int latency = instance_->getLatencySamples();
    // The component's IAudioProcessor answer replaces the framework's figure whenever the
    // component provides that interface.
    withVst3Client(*instance_, [&](const juce::ExtensionsVisitor::VST3Client& client) {
        Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor(client.getIComponentPtr());
        if (processor != nullptr)
            latency = static_cast<int>(processor->getLatencySamples());
    });
    return latency;
}

std::vector<std::uint8_t> Vst3Plugin::vstPreset()
{
    // Pending edits are flushed first so the preset holds them.
    flushEdits();
    juce::MemoryBlock file;
    withVst3Client(*instance_, [&](const juce::ExtensionsVisitor::VST3Client& client) { file = client.getPreset(); });
    // Also thrown when the instance is not a VST3 client, because the block then stays empty.
    if (file.isEmpty())
        throw HostError("'" + bundle_ + "' gave no preset");
    const auto* bytes = static_cast<const std::uint8_t*>(file.getData());
    return std::vector<std::uint8_t>(bytes, bytes + file.getSize());
}

bool Vst3Plugin::setVstPreset(const std::vector<std::uint8_t>& file)
{
    bool taken = false;
    withVst3Client(*instance_, [&](const juce::ExtensionsVisitor::VST3Client& client) {
        taken = client.setPreset(juce::MemoryBlock(file.data(), file.size()));
    });
    return taken;
}

void Vst3Plugin::setComponentState(const std::vector<std::uint8_t>& state)
{
    // Only the component's part: the host then has the controller follow it
    // (setComponentState) and reads the parameters back.
    juce::XmlElement xml("VST3PluginState");
    // The same element name that componentState reads from, under a root named VST3PluginState.
    xml.createNewChildElement("IComponent")->addTextElement(juce::MemoryBlock(state.data(), state.size()).toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(xml, wrapped);
    instance_->setStateInformation(wrapped.getData(), static_cast<int>(wrapped.getSize()));
}

// The component state is read whole each time, then split.
std::vector<std::uint8_t> Vst3Plugin::settingsDocument() { return host::splitComponentState(componentState()).document; }

} // namespace bzf::vst3
