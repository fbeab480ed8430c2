// The calls into the plug-in: typed wrappers over its dispatcher (lifecycle,
// identity, parameter texts, editor) and its parameter and process entries.

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Registry.h"
#include "VstString.h"
#include "bzf/host/Plugin.h"

namespace bzf::host
{

// Every typed call below goes through here. Once the plug-in is closed, or no effect was ever set,
// each of them gets 0 back without touching the record. Callers that pass only an opcode rely on
// the declared defaults for the other arguments.
VstIntPtr Plugin::dispatch (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // After effClose the record may be freed.
    if (effect_ == nullptr || closed_)
        return 0;
    return effect_->dispatcher (effect_, opcode, index, value, ptr, opt);
}

void Plugin::open()
{
    if (! open_)
    {
        // Guarded by open_, so a second open() sends no second effOpen.
        dispatch (effOpen);
        open_ = true;
    }
}

void Plugin::close()
{
    // The order matters. The editor is closed first, then the plug-in is switched off (which also
    // stops processing), and only then is effClose sent. closed_ stays set afterwards, so any
    // later dispatch, including one from open(), returns 0 without reaching the plug-in.
    if (closed_ || effect_ == nullptr)
        return;
    if (editorOpen_)
        closeEditor();
    if (active_)
        mainsOff();
    dispatch (effClose);
    closed_ = true;
    open_ = false;
}

void Plugin::setSampleRate (double rate)
{
    // The context is updated before the call, so a plug-in that asks audioMasterGetSampleRate
    // while handling it already sees the new rate. The rate itself travels as a float in opt.
    context_->sampleRate = rate;
    dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (rate));
}

void Plugin::setBlockSize (int frames)
{
    // The stored block size also caps the frames processReplacing passes on, so it must be set
    // before processing starts.
    context_->blockSize = frames;
    dispatch (effSetBlockSize, 0, frames);
}

void Plugin::mainsOn()
{
    if (! active_)
    {
        dispatch (effMainsChanged, 0, 1);
        active_ = true;
    }
}

void Plugin::mainsOff()
{
    if (active_)
    {
        // Stopping processing first keeps effStopProcess ahead of the mains-off call whenever both
        // are needed.
        if (processing_)
            stopProcess();
        dispatch (effMainsChanged, 0, 0);
        active_ = false;
    }
}

void Plugin::startProcess()
{
    if (! processing_)
    {
        dispatch (effStartProcess);
        processing_ = true;
    }
}

void Plugin::stopProcess()
{
    if (processing_)
    {
        dispatch (effStopProcess);
        processing_ = false;
    }
}

std::string Plugin::getString (VstInt32 opcode, VstInt32 index)
{
    // Plug-ins often write past the documented limits (8 characters for
    // parameter text), so the buffer is far larger than any of them.
    char buf[kStringBufferSize];
    // The buffer is zero-filled and its last byte forced to null. A plug-in that writes nothing
    // yields an empty string, and one that writes without a terminator still yields a bounded one.
    std::memset (buf, 0, sizeof (buf));
    dispatch (opcode, index, 0, buf);
    buf[sizeof (buf) - 1] = '\0';
    return std::string (buf);
}

std::string Plugin::effectName()
{
    return getString (effGetEffectName);
}

std::string Plugin::vendorString()
{
    return getString (effGetVendorString);
}

std::string Plugin::productString()
{
    return getString (effGetProductString);
}

VstIntPtr Plugin::vendorVersion()
{
    return dispatch (effGetVendorVersion);
}

VstIntPtr Plugin::vstVersion()
{
    return dispatch (effGetVstVersion);
}

VstIntPtr Plugin::plugCategory()
{
    return dispatch (effGetPlugCategory);
}

VstIntPtr Plugin::tailSize()
{
    return dispatch (effGetTailSize);
}

VstIntPtr Plugin::canDo (const std::string& what)
{
    // The dispatcher takes a mutable pointer, so the text is copied into a null-terminated buffer
    // of its own.
    std::vector<char> buf (what.begin(), what.end());
    buf.push_back ('\0');
    return dispatch (effCanDo, 0, 0, buf.data());
}

float Plugin::parameter (int index)
{
    // An index outside 0..numParams()-1, a closed plug-in or a missing getParameter entry gives
    // 0.0f instead of a call.
    if (closed_ || index < 0 || index >= numParams() || effect_->getParameter == nullptr)
        return 0.0f;
    return effect_->getParameter (effect_, index);
}

void Plugin::setParameter (int index, float value)
{
    if (closed_ || index < 0 || index >= numParams() || effect_->setParameter == nullptr)
        return;
    effect_->setParameter (effect_, index, value);
}

std::string Plugin::parameterName (int index)
{
    return index >= 0 && index < numParams() ? getString (effGetParamName, index) : std::string();
}

std::string Plugin::parameterLabel (int index)
{
    return index >= 0 && index < numParams() ? getString (effGetParamLabel, index) : std::string();
}

std::string Plugin::parameterDisplay (int index)
{
    return index >= 0 && index < numParams() ? getString (effGetParamDisplay, index) : std::string();
}

std::optional<VstParameterProperties> Plugin::parameterProperties (int index)
{
    if (index < 0 || index >= numParams())
        return std::nullopt;
    VstParameterProperties properties {};
    // A plug-in that answers 0 does not describe this parameter, so the caller gets nullopt rather
    // than an all-zero record.
    if (dispatch (effGetParameterProperties, index, 0, &properties) == 0)
        return std::nullopt;
    return properties;
}

bool Plugin::setParameterFromText (int index, const std::string& text)
{
    if (index < 0 || index >= numParams())
        return false;
    std::vector<char> buf (text.begin(), text.end());
    buf.push_back ('\0');
    return dispatch (effString2Parameter, index, 0, buf.data()) != 0;
}

bool Plugin::setBypass (bool bypass)
{
    // True only when the plug-in answers nonzero to the bypass request.
    return dispatch (effSetBypass, 0, bypass ? 1 : 0) != 0;
}

bool Plugin::setProcessPrecision (int precision)
{
    return dispatch (effSetProcessPrecision, 0, precision) != 0;
}

void Plugin::processReplacing (float** inputs, float** outputs, int frames)
{
    if (closed_ || frames <= 0)
        return;
    // Frames beyond the block size are not processed. For example, 1024 frames with a block size
    // of 512 processes 512, and the transport advances 512, so callers must split longer runs
    // themselves.
    frames = std::min (frames, context_->blockSize);

    // The in-process flag is set around the plug-in call so that audioMasterGetCurrentProcessLevel
    // asked during it reports the processing level. Time spent in the call accumulates in
    // processSeconds_.
    registry::setInProcess (true);
    const auto start = std::chrono::steady_clock::now();
    if (effect_->processReplacing != nullptr)
    {
        effect_->processReplacing (effect_, inputs, outputs, frames);
    }
    else if (effect_->process != nullptr)
    {
        // The old accumulating call adds to what is in the outputs.
        for (int c = 0; c < numOutputs(); ++c)
            std::fill (outputs[c], outputs[c] + frames, 0.0f);
        effect_->process (effect_, inputs, outputs, frames);
    }
    processSeconds_ += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    registry::setInProcess (false);

    // The transport moves by the frames actually handed to the plug-in, after the clamp above.
    context_->advance (frames);
}

std::optional<ERect> Plugin::editorRect()
{
    if (closed_ || (effect_->flags & effFlagsHasEditor) == 0)
        return std::nullopt;
    ERect* rect = nullptr;
    // The plug-in writes a pointer to its own rectangle. The rectangle is copied out so the host
    // keeps no pointer into plug-in memory.
    dispatch (effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        return std::nullopt;
    return *rect;
}

bool Plugin::openEditor (void* parent)
{
    if (closed_ || editorOpen_ || (effect_->flags & effFlagsHasEditor) == 0)
        return false;
    dispatch (effEditOpen, 0, 0, parent);
    // Many plug-ins return 0 even when the editor opened.
    editorOpen_ = true;
    return true;
}

void Plugin::closeEditor()
{
    if (editorOpen_)
    {
        dispatch (effEditClose);
        editorOpen_ = false;
    }
}

void Plugin::editorIdle()
{
    // Idle calls reach the plug-in only while its editor is open.
    if (editorOpen_)
        dispatch (effEditIdle);
}

} // namespace bzf::host
