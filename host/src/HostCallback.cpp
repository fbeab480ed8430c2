// The host side of the conversation: what a plug-in asks of the host through
// audioMasterCallback, and the records kept of it.

#include <algorithm>
#include <cstring>

#include "Registry.h"
#include "VstString.h"
#include "bzf/host/Plugin.h"

namespace bzf::host
{

std::vector<ParameterEdit> HostContext::edits() const
{
    // A copy is returned under the lock, because the plug-in may append edits from its own threads
    // while the host reads them.
    std::lock_guard<std::mutex> lock (mutex_);
    return edits_;
}

void HostContext::clearEdits()
{
    std::lock_guard<std::mutex> lock (mutex_);
    edits_.clear();
}

int HostContext::ioChangedCount() const
{
    std::lock_guard<std::mutex> lock (mutex_);
    return ioChanged_;
}

int HostContext::updateDisplayCount() const
{
    std::lock_guard<std::mutex> lock (mutex_);
    return updateDisplay_;
}

int HostContext::idleRequestCount() const
{
    std::lock_guard<std::mutex> lock (mutex_);
    return idleRequests_;
}

std::pair<int, int> HostContext::requestedWindowSize() const
{
    std::lock_guard<std::mutex> lock (mutex_);
    return windowSize_;
}

std::vector<int> HostContext::unhandledOpcodes() const
{
    std::lock_guard<std::mutex> lock (mutex_);
    return unhandled_;
}

VstIntPtr HostContext::handle (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterCurrentId:
            return effect != nullptr ? effect->uniqueID : 0;
        case audioMasterAutomate:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            // An automate record keeps the parameter index and the new value the plug-in passed in
            // opt. Begin and end records below keep only the index.
            edits_.push_back ({ ParameterEdit::Kind::automate, index, opt });
            return 1;
        }
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            const auto kind = opcode == audioMasterBeginEdit ? ParameterEdit::Kind::beginEdit
                                                             : ParameterEdit::Kind::endEdit;
            edits_.push_back ({ kind, index, 0.0f });
            return 1;
        }
        case audioMasterIdle:
        case audioMasterNeedIdle:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            // Both idle opcodes only raise a counter that the host can read later through
            // idleRequestCount.
            ++idleRequests_;
            return 1;
        }
        case audioMasterGetTime:
            // The answer is the address of a per-thread time record, or 0 when the transport
            // offers no time information.
            return reinterpret_cast<VstIntPtr> (timeInfo());
        case audioMasterGetSampleRate:
            // The rate is truncated to an integer. For example, 44100.0 gives 44100 and 22050.5
            // gives 22050.
            return static_cast<VstIntPtr> (sampleRate);
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetCurrentProcessLevel:
            // Only a call made from inside processReplacing on this thread reports the processing
            // level. Any other call reports the user level.
            return registry::inProcess() ? processingLevel : kProcessLevelUser;
        case audioMasterGetAutomationState:
            return 1; // off
        case audioMasterWillReplaceOrAccumulate:
            return 1; // replace
        case audioMasterGetInputLatency:
        case audioMasterGetOutputLatency:
            return 0;
        case audioMasterGetLanguage:
            return 1; // English
        case audioMasterGetVendorString:
            copyString (ptr, kHostVendor, kVstMaxVendorStrLen);
            return 1;
        case audioMasterGetProductString:
            copyString (ptr, kHostProduct, kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorVersion:
            return kHostVendorVersion;
        case audioMasterCanDo:
        {
            if (ptr == nullptr)
                return 0;
            const char* what = static_cast<const char*> (ptr);
            // Only these three capabilities are answered with 1. Any other question, and a null
            // question, gets 0.
            for (const char* yes : { "sendVstTimeInfo", "sizeWindow", "supplyIdle" })
                if (std::strcmp (what, yes) == 0)
                    return 1;
            return 0;
        }
        case audioMasterUpdateDisplay:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            ++updateDisplay_;
            return 1;
        }
        case audioMasterIOChanged:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            ++ioChanged_;
            return 1;
        }
        case audioMasterSizeWindow:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            // The requested width arrives in index and the height in value. Only the last request
            // is kept.
            windowSize_ = { index, static_cast<int> (value) };
            return 1;
        }
        case audioMasterGetDirectory:
            // The pointer refers to the context's own directory string and stays valid as long as
            // the context and that string remain unchanged.
            return reinterpret_cast<VstIntPtr> (directory_.c_str());
        case audioMasterWantMidi:
        case audioMasterPinConnected:
            return 0;
        default:
        {
            std::lock_guard<std::mutex> lock (mutex_);
            // Each unknown opcode is recorded once, in the order first seen, and the plug-in is
            // told 0.
            if (std::find (unhandled_.begin(), unhandled_.end(), opcode) == unhandled_.end())
                unhandled_.push_back (opcode);
            return 0;
        }
    }
}

// This is the function given to the plug-in's entry point. Every request from the plug-in arrives
// here and is sent to the context registered for its effect.
VstIntPtr VSTCALLBACK hostCallback (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                    float opt)
{
    if (HostContext* context = registry::contextFor (effect))
        return context->handle (effect, opcode, index, value, ptr, opt);
    // A plug-in calling from its own thread after it was closed, or before
    // any host exists: the version is the one question worth answering.
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

} // namespace bzf::host
