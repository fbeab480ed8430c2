// Which host a plug-in's callback belongs to: the loaded effects by their
// AEffect, and what the current thread is doing with a plug-in.
#pragma once

#include "bzf/host/Plugin.h"

namespace bzf::host::registry
{

void add (AEffect* effect, HostContext* context);
void remove (AEffect* effect);

// The host of a registered effect; otherwise (a call from inside the entry
// point, before the AEffect exists) the host this thread is loading, if any.
HostContext* contextFor (AEffect* effect);

// Makes a host the one being loaded on this thread, for the calls a
// plug-in makes from its entry point; the previous one comes back after.
class ScopedLoading
{
public:
    explicit ScopedLoading (HostContext* context);
    ~ScopedLoading();
    ScopedLoading (const ScopedLoading&) = delete;
    ScopedLoading& operator= (const ScopedLoading&) = delete;

private:
    HostContext* previous_;
};

// Whether this thread is inside a plug-in's process call.
bool inProcess();
void setInProcess (bool inside);

} // namespace bzf::host::registry
