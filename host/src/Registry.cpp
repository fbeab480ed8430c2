#include "Registry.h"

#include <mutex>
#include <unordered_map>

namespace bzf::host::registry
{

namespace
{

// Plug-ins call back with effect == nullptr from inside their entry point,
// before the AEffect exists, so the host being loaded is kept per thread.
thread_local HostContext* tLoading = nullptr;
// True while this thread is inside a plug-in's process call.
thread_local bool tInProcess = false;

std::mutex gMutex;
std::unordered_map<AEffect*, HostContext*>& effects()
{
    static std::unordered_map<AEffect*, HostContext*> map;
    return map;
}

} // namespace

void add (AEffect* effect, HostContext* context)
{
    std::lock_guard<std::mutex> lock (gMutex);
    effects()[effect] = context;
}

void remove (AEffect* effect)
{
    std::lock_guard<std::mutex> lock (gMutex);
    effects().erase (effect);
}

HostContext* contextFor (AEffect* effect)
{
    if (effect != nullptr)
    {
        std::lock_guard<std::mutex> lock (gMutex);
        auto it = effects().find (effect);
        if (it != effects().end())
            return it->second;
    }
    return tLoading;
}

ScopedLoading::ScopedLoading (HostContext* context) : previous_ (tLoading)
{
    tLoading = context;
}

ScopedLoading::~ScopedLoading()
{
    tLoading = previous_;
}

bool inProcess()
{
    return tInProcess;
}

void setInProcess (bool inside)
{
    tInProcess = inside;
}

} // namespace bzf::host::registry
