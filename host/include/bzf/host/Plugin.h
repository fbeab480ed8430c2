// A VST2 effect loaded into this host: typed wrappers over the dispatcher and
// the host side of the conversation (callback answers, transport, recorded
// parameter edits).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <vector>

#include "bzf/host/Module.h"

namespace bzf::host {

// What the host answers to the vendor/product/version queries.
inline constexpr const char* kHostVendor = "Brantix";
inline constexpr const char* kHostProduct = "bzf-vsthost";
inline constexpr int kHostVendorVersion = 1000;

// Process levels a plug-in may be told (audioMasterGetCurrentProcessLevel).
enum ProcessLevel
{
    kProcessLevelUnknown = 0,
    kProcessLevelUser = 1,
    kProcessLevelRealtime = 2,
    kProcessLevelPrefetch = 3,
    kProcessLevelOffline = 4
};

// The song position and tempo a plug-in sees through audioMasterGetTime.
struct Transport
{
    bool playing = false;
    bool looping = false;
    bool recording = false;
    double tempo = 120.0;
    double ppqPos = 0.0;            // quarter notes from the song start
    double samplePos = 0.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double cycleStartPpq = 0.0;     // loop range, used when looping
    double cycleEndPpq = 0.0;

    // Which fields are reported as valid; a test clears some to mimic hosts
    // that leave them out.
    bool ppqValid = true;
    bool tempoValid = true;
    bool barsValid = true;
    bool timeSigValid = true;

    // False makes audioMasterGetTime answer null, as some hosts do.
    bool timeInfoAvailable = true;

    // Start of the bar containing ppqPos, in quarter notes.
    double barStartPpq() const;
};

// A parameter report the plug-in made through the callback.
struct ParameterEdit
{
    enum class Kind { automate, beginEdit, endEdit };
    Kind kind;
    int index;
    float value; // automate only
    bool operator==(const ParameterEdit& o) const
    {
        return kind == o.kind && index == o.index && value == o.value;
    }
};

// Host state shared with the callback; one per loaded plug-in.
class HostContext
{
public:
    double sampleRate = 48000.0;
    int blockSize = 512;
    // Level reported while inside process; outside it is always "user".
    int processingLevel = kProcessLevelRealtime;

    Transport transport() const;
    void setTransport(const Transport& t);
    // Moves a playing transport on by n frames (called after each block).
    void advance(int frames);

    std::vector<ParameterEdit> edits() const;
    void clearEdits();

    int ioChangedCount() const;
    int updateDisplayCount() const;
    int idleRequestCount() const;
    // Last size the editor asked for, or {0, 0}.
    std::pair<int, int> requestedWindowSize() const;

    // The numbered plug-in-to-host opcodes that were received but not handled.
    std::vector<int> unhandledOpcodes() const;

    VstIntPtr handle(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    VstTimeInfo* timeInfo();

    mutable std::mutex mutex_;
    Transport transport_;
    bool transportChanged_ = true;
    std::vector<ParameterEdit> edits_;
    int ioChanged_ = 0;
    int updateDisplay_ = 0;
    int idleRequests_ = 0;
    std::pair<int, int> windowSize_ { 0, 0 };
    std::vector<int> unhandled_;
    std::string directory_;
    friend class Plugin;
};

// The callback handed to every plug-in. Usable directly by tests.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);

// Speaker arrangement with 1 (mono) or 2 (stereo) channels.
VstSpeakerArrangement makeSpeakerArrangement(int channels);

class Plugin
{
public:
    // Loads the module and creates its effect. Throws HostError.
    static std::unique_ptr<Plugin> load(const std::string& path, double sampleRate = 48000.0, int blockSize = 512);

    // Closes the editor, suspends, sends effClose and unloads the module.
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    AEffect* effect() const { return effect_; }
    HostContext& host() { return *context_; }
    const Module& module() const { return *module_; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    // Lifecycle.
    void open();
    void close();
    bool isOpen() const { return open_; }
    // After close() the effect is gone; only the destructor remains useful.
    bool isClosed() const { return closed_; }
    void setSampleRate(double rate);
    void setBlockSize(int frames);
    void mainsOn();
    void mainsOff();
    bool isActive() const { return active_; }
    void startProcess();
    void stopProcess();

    // Identity.
    std::string effectName();
    std::string vendorString();
    std::string productString();
    VstIntPtr vendorVersion();
    VstIntPtr vstVersion();
    VstIntPtr plugCategory();
    VstIntPtr tailSize();
    // 1 yes, -1 no, 0 don't know.
    VstIntPtr canDo(const std::string& what);

    int numParams() const { return closed_ ? 0 : effect_->numParams; }
    int numPrograms() const { return closed_ ? 0 : effect_->numPrograms; }
    int numInputs() const { return closed_ ? 0 : effect_->numInputs; }
    int numOutputs() const { return closed_ ? 0 : effect_->numOutputs; }

    // Parameters. Indexes out of range are ignored (get gives 0 / "").
    float parameter(int index);
    void setParameter(int index, float value);
    std::string parameterName(int index);
    std::string parameterLabel(int index);
    std::string parameterDisplay(int index);
    // Text typed into the host's parameter list (effString2Parameter); true
    // when the plug-in took it.
    bool setParameterFromText(int index, const std::string& text);
    // What effGetParameterProperties tells of a parameter; nothing when the
    // plug-in does not answer.
    std::optional<VstParameterProperties> parameterProperties(int index);

    // State. program == false is the bank flavour (index 0), true the program one (index 1).
    // Any thread. The chunk an effect hands out may live only until its next
    // chunk call (JUCE keeps one buffer per effect and frees it then), so a
    // save and its copy exclude every other chunk call; loads return no buffer
    // and may overlap each other.
    std::vector<std::uint8_t> chunk(bool program);
    VstIntPtr setChunk(const std::vector<std::uint8_t>& data, bool program);

    // Programs.
    int program();
    void setProgram(int index);
    std::string programName();
    void setProgramName(const std::string& name);
    std::optional<std::string> programNameIndexed(int index);

    // Pins and speaker arrangements.
    std::optional<VstPinProperties> inputProperties(int index);
    std::optional<VstPinProperties> outputProperties(int index);
    // Copies the plug-in's current arrangements (at most 8 speakers each).
    bool speakerArrangement(VstSpeakerArrangement& in, VstSpeakerArrangement& out);
    bool setSpeakerArrangement(const VstSpeakerArrangement& in, const VstSpeakerArrangement& out);

    bool setBypass(bool bypass);
    bool setProcessPrecision(int precision);

    // One block; frames must not exceed the block size. The arrays hold
    // numInputs() and numOutputs() channel pointers.
    void processReplacing(float** inputs, float** outputs, int frames);
    // Wall time spent inside the plug-in's process calls so far.
    double processSeconds() const { return processSeconds_; }

    // Editor. On Linux the parent is an X11 Window id.
    std::optional<ERect> editorRect();
    bool openEditor(void* parent);
    void closeEditor();
    void editorIdle();
    bool isEditorOpen() const { return editorOpen_; }

private:
    Plugin() = default;
    std::string getString(VstInt32 opcode, VstInt32 index = 0);

    std::unique_ptr<Module> module_;
    std::unique_ptr<HostContext> context_;
    AEffect* effect_ = nullptr;
    bool open_ = false;
    bool active_ = false;
    bool processing_ = false;
    bool editorOpen_ = false;
    bool closed_ = false;
    double processSeconds_ = 0.0;
    std::shared_mutex chunkMutex_;
};

} // namespace bzf::host
