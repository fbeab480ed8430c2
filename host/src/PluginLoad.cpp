// Loading a module's effect and letting it go.

#include <cstdio>

#include "Registry.h"
#include "bzf/host/Plugin.h"

namespace bzf::host
{

// The plug-in and this host only agree if these records have the sizes
// every other host uses.
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
static_assert (sizeof (AEffect) == 192, "AEffect layout");
static_assert (sizeof (VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert (sizeof (VstPinProperties) == 128, "VstPinProperties layout");
static_assert (sizeof (VstSpeakerProperties) == 112, "VstSpeakerProperties layout");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement layout");
static_assert (sizeof (ERect) == 8, "ERect layout");
#endif

namespace
{

std::string dirName (const std::string& path)
{
    auto slash = path.find_last_of ("/\\");
    return slash == std::string::npos ? std::string (".") : path.substr (0, slash);
}

} // namespace

std::unique_ptr<Plugin> Plugin::load (const std::string& path, double sampleRate, int blockSize)
{
    std::unique_ptr<Plugin> plugin (new Plugin());
    plugin->module_ = Module::load (path);
    plugin->context_ = std::make_unique<HostContext>();
    plugin->context_->sampleRate = sampleRate;
    plugin->context_->blockSize = blockSize;
    plugin->context_->directory_ = dirName (path);

    AEffect* effect = nullptr;
    try
    {
        const registry::ScopedLoading loading (plugin->context_.get());
        effect = plugin->module_->entry() (hostCallback);
    }
    catch (...)
    {
        throw HostError ("cannot load '" + path + "': the entry point threw an exception");
    }

    if (effect == nullptr)
        throw HostError ("cannot load '" + path + "': the entry point " + plugin->module_->entryName()
                         + " returned no effect");
    if (effect->magic != kEffectMagic)
    {
        char buf[160];
        std::snprintf (buf, sizeof (buf), "bad AEffect magic 0x%08X (expected 0x%08X)",
                       static_cast<unsigned> (effect->magic), static_cast<unsigned> (kEffectMagic));
        // The record is not trusted, so nothing is called on it.
        throw HostError ("cannot load '" + path + "': " + buf);
    }
    if (effect->dispatcher == nullptr)
        throw HostError ("cannot load '" + path + "': the effect has no dispatcher");

    plugin->effect_ = effect;
    registry::add (effect, plugin->context_.get());
    return plugin;
}

Plugin::~Plugin()
{
    if (effect_ != nullptr)
    {
        close();
        registry::remove (effect_);
    }
    // module_ is released last, after the effect is gone.
    context_.reset();
    module_.reset();
}

} // namespace bzf::host
