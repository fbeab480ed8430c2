/*
 * Loads a VST2 module, obtains its AEffect through the entry point and wraps it. Plugin sends each
 * request through the effect's dispatcher, while HostContext answers the plug-in's callbacks and
 * keeps transport, edit records and counters under one mutex. hostCallback finds a context through
 * a process-wide map from AEffect to context. While the entry point runs and no AEffect exists
 * yet, it uses a per-thread pointer that load sets instead. The lifecycle runs load, open, rate
 * and block size, mainsOn, startProcess and processReplacing. close undoes it, and the destructor
 * then unregisters the effect and unloads the module last.
 */
#include "bzf/host/Plugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace bzf::host {

// The plug-in and this host only agree if these records have the sizes
// every other host uses.
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
static_assert(sizeof(AEffect) == 192, "AEffect layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties layout");
static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties layout");
// An arrangement is an 8-byte header holding type and channel count, followed by eight speaker
// records of 112 bytes each.
static_assert(sizeof(VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement layout");
static_assert(sizeof(ERect) == 8, "ERect layout");
#endif

namespace {

// Plug-ins call back with effect == nullptr from inside their entry point,
// before the AEffect exists, so the host being loaded is kept per thread.
thread_local HostContext* tLoading = nullptr;
// True while this thread is inside a plug-in's process call.
thread_local bool tInProcess = false;

// Guards the effect-to-context map. The map is a function-local static, so it exists before the
// first plug-in registers.
std::mutex gRegistryMutex;
std::unordered_map<AEffect*, HostContext*>& registry()
{
    static std::unordered_map<AEffect*, HostContext*> map;
    return map;
}

// A registered effect finds its own context. A null or unknown effect falls back to the context
// being loaded on this thread, which is null outside load.
HostContext* contextFor(AEffect* effect)
{
    if (effect != nullptr)
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        auto it = registry().find(effect);
        if (it != registry().end())
            return it->second;
    }
    return tLoading;
}

// Copies at most capacity-1 bytes and always terminates, so capacity must be at least 1. For
// example, capacity 8 and "Hello world" give "Hello w". A null destination is ignored.
void copyString(void* dest, const char* src, std::size_t capacity)
{
    if (dest == nullptr)
        return;
    auto* d = static_cast<char*>(dest);
    std::size_t n = std::min(std::strlen(src), capacity - 1);
    std::memcpy(d, src, n);
    d[n] = '\0';
}

std::string dirName(const std::string& path)
{
    // Either separator counts. "/a/b/x.so" gives "/a/b", a bare "x.so" gives ".", and "/x.so"
    // gives an empty string.
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

constexpr std::size_t kStringBufferSize = 512;

} // namespace

//==============================================================================
double Transport::barStartPpq() const
{
    // A missing or nonpositive time signature gives bar start 0.
    if (timeSigNumerator <= 0 || timeSigDenominator <= 0)
        return 0.0;
    const double barLength = timeSigNumerator * 4.0 / timeSigDenominator;
    // The epsilon keeps a position exactly on a bar line in that bar.
    return std::floor(ppqPos / barLength + 1e-9) * barLength;
}

Transport HostContext::transport() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return transport_;
}

void HostContext::setTransport(const Transport& t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting the transport marks it changed, so the next time query carries kVstTransportChanged
    // once.
    transport_ = t;
    transportChanged_ = true;
}

void HostContext::advance(int frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Transport& t = transport_;
    // A stopped transport, or a nonpositive frame count, leaves position and sample count
    // untouched.
    if (!t.playing || frames <= 0)
        return;
    t.samplePos += frames;
    if (sampleRate > 0.0)
        t.ppqPos += frames * t.tempo / (60.0 * sampleRate);
    const double loopLength = t.cycleEndPpq - t.cycleStartPpq;
    if (t.looping && loopLength > 0.0 && t.ppqPos >= t.cycleEndPpq)
    {
        // The position wraps back into the cycle. For example, with a cycle of 0 to 4 and ppq 4.5,
        // ppq becomes 0.5 and the sample position is recomputed as round(0.5*60/120*48000) = 12000
        // at 120 BPM and 48000 Hz. The jump is then flagged as a transport change.
        t.ppqPos = t.cycleStartPpq + std::fmod(t.ppqPos - t.cycleStartPpq, loopLength);
        if (t.tempo > 0.0)
            t.samplePos = std::round(t.ppqPos * 60.0 / t.tempo * sampleRate);
        transportChanged_ = true;
    }
}

std::vector<ParameterEdit> HostContext::edits() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return edits_;
}

void HostContext::clearEdits()
{
    std::lock_guard<std::mutex> lock(mutex_);
    edits_.clear();
}

int HostContext::ioChangedCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ioChanged_;
}

int HostContext::updateDisplayCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return updateDisplay_;
}

int HostContext::idleRequestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return idleRequests_;
}

std::pair<int, int> HostContext::requestedWindowSize() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return windowSize_;
}

std::vector<int> HostContext::unhandledOpcodes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return unhandled_;
}

VstTimeInfo* HostContext::timeInfo()
{
    // Per thread, so a plug-in's GUI and audio threads don't share one record.
    thread_local VstTimeInfo info;
    std::lock_guard<std::mutex> lock(mutex_);
    const Transport& t = transport_;
    // When no time information is offered, nullptr is returned and audioMasterGetTime passes it on
    // as 0.
    if (!t.timeInfoAvailable)
        return nullptr;

    // The record is cleared on each query, so fields whose flag is not set read as zero. The
    // returned pointer stays valid until this thread asks again.
    std::memset(&info, 0, sizeof(info));
    info.samplePos = t.samplePos;
    info.sampleRate = sampleRate;
    info.nanoSeconds = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
    info.flags = kVstNanosValid;
    if (t.ppqValid)
    {
        info.ppqPos = t.ppqPos;
        info.flags |= kVstPpqPosValid;
    }
    if (t.tempoValid)
    {
        info.tempo = t.tempo;
        info.flags |= kVstTempoValid;
    }
    if (t.barsValid)
    {
        info.barStartPos = t.barStartPpq();
        info.flags |= kVstBarsValid;
    }
    if (t.timeSigValid)
    {
        info.timeSigNumerator = t.timeSigNumerator;
        info.timeSigDenominator = t.timeSigDenominator;
        info.flags |= kVstTimeSigValid;
    }
    if (t.looping)
    {
        info.cycleStartPos = t.cycleStartPpq;
        info.cycleEndPos = t.cycleEndPpq;
        info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    if (t.playing)
        info.flags |= kVstTransportPlaying;
    if (t.recording)
        info.flags |= kVstTransportRecording;
    // The changed flag is cleared on read, so only the first query after a change sees it, on
    // whichever thread asks first.
    if (transportChanged_)
    {
        info.flags |= kVstTransportChanged;
        transportChanged_ = false;
    }
    return &info;
}

VstIntPtr HostContext::handle(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Counters and records are changed under mutex_, because the plug-in may call from its audio
    // or GUI threads while the host reads them through the accessors.
    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterCurrentId:
            return effect != nullptr ? effect->uniqueID : 0;
        case audioMasterAutomate:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            edits_.push_back({ ParameterEdit::Kind::automate, index, opt });
            return 1;
        }
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            edits_.push_back({ opcode == audioMasterBeginEdit ? ParameterEdit::Kind::beginEdit
                                                              : ParameterEdit::Kind::endEdit,
                               index, 0.0f });
            return 1;
        }
        case audioMasterIdle:
        case audioMasterNeedIdle:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++idleRequests_;
            return 1;
        }
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(timeInfo());
        case audioMasterGetSampleRate:
            // The rate is truncated to an integer. For example, 22050.5 is reported as 22050.
            return static_cast<VstIntPtr>(sampleRate);
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetCurrentProcessLevel:
            // tInProcess is per thread, so a GUI-thread query made while another thread is inside
            // processReplacing still reports the user level.
            return tInProcess ? processingLevel : kProcessLevelUser;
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
            copyString(ptr, kHostVendor, kVstMaxVendorStrLen);
            return 1;
        case audioMasterGetProductString:
            copyString(ptr, kHostProduct, kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorVersion:
            return kHostVendorVersion;
        case audioMasterCanDo:
        {
            if (ptr == nullptr)
                return 0;
            const char* what = static_cast<const char*>(ptr);
            for (const char* yes : { "sendVstTimeInfo", "sizeWindow", "supplyIdle" })
                if (std::strcmp(what, yes) == 0)
                    return 1;
            return 0;
        }
        case audioMasterUpdateDisplay:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++updateDisplay_;
            return 1;
        }
        case audioMasterIOChanged:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++ioChanged_;
            return 1;
        }
        case audioMasterSizeWindow:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The plug-in passes the width in index and the height in value. Only the latest pair
            // is kept.
            windowSize_ = { index, static_cast<int>(value) };
            return 1;
        }
        case audioMasterGetDirectory:
            // The pointer refers to the context's own directory string, set in load from the
            // module path, and stays valid while the context lives.
            return reinterpret_cast<VstIntPtr>(directory_.c_str());
        case audioMasterWantMidi:
        case audioMasterPinConnected:
            return 0;
        default:
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Each unknown opcode is recorded once, in the order first seen.
            if (std::find(unhandled_.begin(), unhandled_.end(), opcode) == unhandled_.end())
                unhandled_.push_back(opcode);
            return 0;
        }
    }
}

// This is the function handed to the plug-in's entry point, and the plug-in's only route back to
// the host. Each call is sent to the context registered for its effect.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    if (HostContext* context = contextFor(effect))
        return context->handle(effect, opcode, index, value, ptr, opt);
    // A plug-in calling from its own thread after it was closed, or before
    // any host exists: the version is the one question worth answering.
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstSpeakerArrangement makeSpeakerArrangement(int channels)
{
    VstSpeakerArrangement a;
    std::memset(&a, 0, sizeof(a));
    // The channel count is clamped to 1 or 2, so 6 gives a stereo layout and 0 gives mono. The
    // azimuths are in radians.
    channels = std::clamp(channels, 1, 2);
    a.type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    a.numChannels = channels;
    if (channels == 1)
    {
        a.speakers[0].type = kSpeakerM;
        copyString(a.speakers[0].name, "M", kVstMaxNameLen);
    }
    else
    {
        a.speakers[0].type = kSpeakerL;
        a.speakers[0].azimuth = -0.5235988f; // -30 degrees
        copyString(a.speakers[0].name, "L", kVstMaxNameLen);
        a.speakers[1].type = kSpeakerR;
        a.speakers[1].azimuth = 0.5235988f;
        copyString(a.speakers[1].name, "R", kVstMaxNameLen);
    }
    return a;
}

//==============================================================================
std::unique_ptr<Plugin> Plugin::load(const std::string& path, double sampleRate, int blockSize)
{
    // The module and a context holding rate, block size and directory must exist before the entry
    // point runs, because the plug-in may call back from inside it and ask for them.
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->module_ = Module::load(path);
    plugin->context_ = std::make_unique<HostContext>();
    plugin->context_->sampleRate = sampleRate;
    plugin->context_->blockSize = blockSize;
    plugin->context_->directory_ = dirName(path);

    AEffect* effect = nullptr;
    // The previous value is restored in both outcomes, so a load made from within another load's
    // callback leaves the outer context in place afterwards.
    HostContext* previous = tLoading;
    tLoading = plugin->context_.get();
    try
    {
        effect = plugin->module_->entry()(hostCallback);
    }
    catch (...)
    {
        tLoading = previous;
        throw HostError("cannot load '" + path + "': the entry point threw an exception");
    }
    tLoading = previous;

    // If any check here throws, effect_ is still null. The destructor then skips close and
    // unregistering, and only unloads the module.
    if (effect == nullptr)
        throw HostError("cannot load '" + path + "': the entry point " + plugin->module_->entryName()
                        + " returned no effect");
    if (effect->magic != kEffectMagic)
    {
        char buf[160];
        std::snprintf(buf, sizeof(buf), "bad AEffect magic 0x%08X (expected 0x%08X)",
                      static_cast<unsigned>(effect->magic), static_cast<unsigned>(kEffectMagic));
        // The record is not trusted, so nothing is called on it.
        throw HostError("cannot load '" + path + "': " + buf);
    }
    if (effect->dispatcher == nullptr)
        throw HostError("cannot load '" + path + "': the effect has no dispatcher");

    // Registration comes only after every check passes. From here on, callbacks carrying this
    // effect find the context through the map rather than through tLoading.
    plugin->effect_ = effect;
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        registry()[effect] = plugin->context_.get();
    }
    return plugin;
}

Plugin::~Plugin()
{
    if (effect_ != nullptr)
    {
        // close runs before the effect is erased from the map, so callbacks made during effClose
        // still reach this context.
        close();
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        registry().erase(effect_);
    }
    // module_ is released last, after the effect is gone.
    context_.reset();
    // The module goes last because the plug-in's code lives in it. Unloading it earlier would
    // leave the effect's entries pointing at unmapped code.
    module_.reset();
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // After effClose the record may be freed.
    if (effect_ == nullptr || closed_)
        return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Plugin::open()
{
    if (!open_)
    {
        dispatch(effOpen);
        open_ = true;
    }
}

void Plugin::close()
{
    if (closed_ || effect_ == nullptr)
        return;
    if (editorOpen_)
        closeEditor();
    if (active_)
        mainsOff();
    dispatch(effClose);
    closed_ = true;
    open_ = false;
}

void Plugin::setSampleRate(double rate)
{
    context_->sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void Plugin::setBlockSize(int frames)
{
    context_->blockSize = frames;
    dispatch(effSetBlockSize, 0, frames);
}

void Plugin::mainsOn()
{
    if (!active_)
    {
        dispatch(effMainsChanged, 0, 1);
        active_ = true;
    }
}

void Plugin::mainsOff()
{
    if (active_)
    {
        if (processing_)
            stopProcess();
        dispatch(effMainsChanged, 0, 0);
        active_ = false;
    }
}

void Plugin::startProcess()
{
    if (!processing_)
    {
        dispatch(effStartProcess);
        processing_ = true;
    }
}

void Plugin::stopProcess()
{
    if (processing_)
    {
        dispatch(effStopProcess);
        processing_ = false;
    }
}

std::string Plugin::getString(VstInt32 opcode, VstInt32 index)
{
    // Plug-ins often write past the documented limits (8 characters for
    // parameter text), so the buffer is far larger than any of them.
    char buf[kStringBufferSize];
    std::memset(buf, 0, sizeof(buf));
    dispatch(opcode, index, 0, buf);
    buf[sizeof(buf) - 1] = '\0';
    return std::string(buf);
}

std::string Plugin::effectName() { return getString(effGetEffectName); }
std::string Plugin::vendorString() { return getString(effGetVendorString); }
std::string Plugin::productString() { return getString(effGetProductString); }
VstIntPtr Plugin::vendorVersion() { return dispatch(effGetVendorVersion); }
VstIntPtr Plugin::vstVersion() { return dispatch(effGetVstVersion); }
VstIntPtr Plugin::plugCategory() { return dispatch(effGetPlugCategory); }
VstIntPtr Plugin::tailSize() { return dispatch(effGetTailSize); }

VstIntPtr Plugin::canDo(const std::string& what)
{
    std::vector<char> buf(what.begin(), what.end());
    buf.push_back('\0');
    return dispatch(effCanDo, 0, 0, buf.data());
}

float Plugin::parameter(int index)
{
    if (closed_ || index < 0 || index >= numParams() || effect_->getParameter == nullptr)
        return 0.0f;
    return effect_->getParameter(effect_, index);
}

void Plugin::setParameter(int index, float value)
{
    if (closed_ || index < 0 || index >= numParams() || effect_->setParameter == nullptr)
        return;
    effect_->setParameter(effect_, index, value);
}

std::string Plugin::parameterName(int index)
{
    return index >= 0 && index < numParams() ? getString(effGetParamName, index) : std::string();
}

std::string Plugin::parameterLabel(int index)
{
    return index >= 0 && index < numParams() ? getString(effGetParamLabel, index) : std::string();
}

std::string Plugin::parameterDisplay(int index)
{
    return index >= 0 && index < numParams() ? getString(effGetParamDisplay, index) : std::string();
}

std::vector<std::uint8_t> Plugin::chunk(bool program)
{
    // getChunk takes the lock exclusively while setChunk takes it shared. Several restores may
    // overlap each other, but none overlaps a read. A size of 0 or less, or a null pointer, gives
    // an empty vector.
    const std::unique_lock<std::shared_mutex> lock(chunkMutex_);
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

VstIntPtr Plugin::setChunk(const std::vector<std::uint8_t>& data, bool program)
{
    // Plug-ins take a non-const pointer; give them a copy.
    std::vector<std::uint8_t> copy(data);
    if (copy.empty())
        copy.push_back(0);
    const std::shared_lock<std::shared_mutex> lock(chunkMutex_);
    return dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(data.size()), copy.data());
}

int Plugin::program() { return static_cast<int>(dispatch(effGetProgram)); }
void Plugin::setProgram(int index) { dispatch(effSetProgram, 0, index); }
std::string Plugin::programName() { return getString(effGetProgramName); }

void Plugin::setProgramName(const std::string& name)
{
    char buf[kStringBufferSize];
    // A capacity of kVstMaxProgNameLen+1 keeps at most kVstMaxProgNameLen characters of the name.
    copyString(buf, name.c_str(), kVstMaxProgNameLen + 1);
    dispatch(effSetProgramName, 0, 0, buf);
}

std::optional<std::string> Plugin::programNameIndexed(int index)
{
    char buf[kStringBufferSize];
    std::memset(buf, 0, sizeof(buf));
    // A plug-in that answers 0 has no name for that index, so the caller gets nullopt.
    if (dispatch(effGetProgramNameIndexed, index, -1, buf) == 0)
        return std::nullopt;
    buf[sizeof(buf) - 1] = '\0';
    return std::string(buf);
}

std::optional<VstPinProperties> Plugin::inputProperties(int index)
{
    VstPinProperties p;
    std::memset(&p, 0, sizeof(p));
    if (dispatch(effGetInputProperties, index, 0, &p) == 0)
        return std::nullopt;
    // Both labels are terminated at their last byte, so a plug-in that fills them completely still
    // yields bounded strings.
    p.label[sizeof(p.label) - 1] = '\0';
    p.shortLabel[sizeof(p.shortLabel) - 1] = '\0';
    return p;
}

std::optional<VstPinProperties> Plugin::outputProperties(int index)
{
    VstPinProperties p;
    std::memset(&p, 0, sizeof(p));
    if (dispatch(effGetOutputProperties, index, 0, &p) == 0)
        return std::nullopt;
    p.label[sizeof(p.label) - 1] = '\0';
    p.shortLabel[sizeof(p.shortLabel) - 1] = '\0';
    return p;
}

bool Plugin::speakerArrangement(VstSpeakerArrangement& in, VstSpeakerArrangement& out)
{
    VstSpeakerArrangement* pluginIn = nullptr;
    VstSpeakerArrangement* pluginOut = nullptr;
    // The input pointer is passed through value and the output pointer through ptr. The plug-in
    // fills both with pointers to its own records.
    dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&pluginIn), &pluginOut);
    // The return value is not reliable across plug-ins; the pointers are.
    if (pluginIn == nullptr || pluginOut == nullptr)
        return false;
    auto copy = [](VstSpeakerArrangement& dest, const VstSpeakerArrangement& src) {
        std::memset(&dest, 0, sizeof(dest));
        dest.type = src.type;
        dest.numChannels = src.numChannels;
        // Only up to eight speakers are copied, matching the record's size, but numChannels is
        // kept as the plug-in gave it.
        const int n = std::clamp(src.numChannels, 0, 8);
        for (int i = 0; i < n; ++i)
            dest.speakers[i] = src.speakers[i];
    };
    copy(in, *pluginIn);
    copy(out, *pluginOut);
    return true;
}

bool Plugin::setSpeakerArrangement(const VstSpeakerArrangement& in, const VstSpeakerArrangement& out)
{
    // Copies are passed because the plug-in receives non-const pointers.
    VstSpeakerArrangement inCopy = in;
    VstSpeakerArrangement outCopy = out;
    return dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inCopy), &outCopy) != 0;
}

bool Plugin::setBypass(bool bypass)
{
    return dispatch(effSetBypass, 0, bypass ? 1 : 0) != 0;
}

bool Plugin::setProcessPrecision(int precision)
{
    return dispatch(effSetProcessPrecision, 0, precision) != 0;
}

void Plugin::processReplacing(float** inputs, float** outputs, int frames)
{
    if (closed_ || frames <= 0)
        return;
    // Frames beyond the block size are not processed, and the transport advances only by the
    // frames handed to the plug-in.
    frames = std::min(frames, context_->blockSize);

    // The per-thread flag covers exactly the plug-in call, so a process-level query made during it
    // reports processingLevel.
    tInProcess = true;
    const auto start = std::chrono::steady_clock::now();
    if (effect_->processReplacing != nullptr)
    {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }
    else if (effect_->process != nullptr)
    {
        // The old accumulating call adds to what is in the outputs.
        for (int c = 0; c < numOutputs(); ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
        effect_->process(effect_, inputs, outputs, frames);
    }
    processSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tInProcess = false;

    context_->advance(frames);
}

std::optional<ERect> Plugin::editorRect()
{
    if (closed_ || (effect_->flags & effFlagsHasEditor) == 0)
        return std::nullopt;
    ERect* rect = nullptr;
    // The plug-in writes a pointer to its own rectangle, which is copied out before returning.
    dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        return std::nullopt;
    return *rect;
}

bool Plugin::openEditor(void* parent)
{
    if (closed_ || editorOpen_ || (effect_->flags & effFlagsHasEditor) == 0)
        return false;
    dispatch(effEditOpen, 0, 0, parent);
    // Many plug-ins return 0 even when the editor opened.
    editorOpen_ = true;
    return true;
}

void Plugin::closeEditor()
{
    if (editorOpen_)
    {
        dispatch(effEditClose);
        editorOpen_ = false;
    }
}

void Plugin::editorIdle()
{
    // Idle calls reach the plug-in only while its editor is open.
    if (editorOpen_)
        dispatch(effEditIdle);
}

} // namespace bzf::host
