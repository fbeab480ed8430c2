// The audio thread never allocates in any format, as that format's host
// drives it: the VST3 module through a VST3 host written against the
// interfaces themselves, the LV2 bundle through lilv and the project's LV2
// host, the VST2 module through the project's VST2 host. This executable
// exports the counting allocator, so the modules it loads allocate through
// it, and counts only inside the plug-in's process call.

#define INIT_CLASS_IID
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#undef INIT_CLASS_IID

#include "CountingAllocator.h"

#include "Instance.h"
#include "World.h"
#include "bzf/host/Module.h"
#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using counting_allocator::Counts;
using namespace Steinberg;

constexpr double kRate = 48000.0;
// The largest block any host here processes: the VST3 setup announces it and every channel buffer
// is sized to it, so blocks of 4096, 1, 0 and 333 frames all fit.
constexpr int kMaxBlock = 4096;
// Beats per minute for each format's transport; the VST3 host also uses it to advance the musical
// position after each block.
constexpr double kTempo = 128.0;
// The URI by which the LV2 world looks up the plug-in in the bundle.
const std::string kLv2Uri = "https://brantix.example/plugins/zephrin-filter";

// --- the parameter table --------------------------------------------------------

struct TableRow
{
    // Parameter index as the VST2 host passes it to setParameter.
    int index = 0;
    // The ID the VST3 host puts into its parameter change queues.
    Vst::ParamID vst3Id = 0;
};

// ID -> index and VST3 parameter ID, from the table hosts store in projects.
std::map<std::string, TableRow> readTable()
{
    std::ifstream in (BZF_VST3_PARAMETER_TABLE);
    std::map<std::string, TableRow> table;
    std::string line;
    while (std::getline (in, line))
    {
        // Every other line holds the index, the VST3 ID and the string ID, separated by white
        // space.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields (line);
        TableRow row;
        std::string id;
        fields >> row.index >> row.vst3Id >> id;
        // A later line with the same string ID replaces the earlier row.
        table[id] = row;
    }
    // Fewer than 99 distinct IDs throws; a file that cannot be opened reads as empty and so throws
    // here too.
    if (table.size() < 99)
        throw std::runtime_error ("parameter table " BZF_VST3_PARAMETER_TABLE " is incomplete");
    return table;
}

// --- one host per format ----------------------------------------------------------

// A host playing the plug-in: edits go out with the next block, as each
// format carries them; the counts are those of the plug-in's process call.
class FormatHost
{
public:
    virtual ~FormatHost() = default;
    virtual void set (const std::string& id, float normalised) = 0;
    // The host's bypass switch, from the next block.
    virtual void bypass (bool on) = 0;
    // Counts what the plug-in allocates and frees inside its own process call for one block of the
    // given number of frames; filling the input buffers stays outside that window.
    virtual Counts process (int frames) = 0;
    // A saved state loaded as the format's hosts load one, between blocks.
    virtual void load (const std::vector<std::uint8_t>& state) = 0;
    // The latency the plug-in reports, in samples.
    virtual int latency() = 0;

protected:
    std::array<std::vector<float>, 2> in, out;

    void fillInput (int frames)
    {
        // Seeded by the block length, so every block of the same length gets the same noise; both
        // channels draw from one generator and so differ.
        std::mt19937 random (static_cast<unsigned> (frames) + 17u);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (auto& channel : in)
        {
            // Resizing happens here, before any counting window opens, so buffer growth is never
            // counted against the plug-in.
            channel.resize (kMaxBlock);
            for (int i = 0; i < frames; ++i)
                channel[(size_t) i] = noise (random);
        }
        // The output starts at zero each block, so frames the plug-in does not write read as zero.
        for (auto& channel : out)
            channel.assign (kMaxBlock, 0.0f);
    }
};

// VST3: IComponent and IAudioProcessor from the module's factory, parameter
// changes and the process context built as a host builds them.
class ParamQueue final : public Vst::IParamValueQueue
{
public:
    // The parameter and value of the single point this queue carries.
    Vst::ParamID id = 0;
    Vst::ParamValue value = 0.0;

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counts stay at 1: the queues live inside the host's ParamChanges and the plug-in's
    // release never frees them.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    // Only point 0 exists, at sample offset 0, so each edit applies from the first frame of the
    // next block.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        sampleOffset = 0;
        v = value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }
};

class ParamChanges final : public Vst::IParameterChanges
{
public:
    // The sixteen queues are fixed in place: set fills them in order and process empties them. The
    // first block of ProcessingNeverAllocates carries ten edits: the two lfo1T_ settings, seven
    // settings and the bypass.
    std::array<ParamQueue, 16> queues;
    int32 count = 0;

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Any index outside 0..count-1 gives null.
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }
    // Output parameter changes are not collected: the plug-in gets null for any it tries to add,
    // and addPoint above refuses too.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }
};

std::string vst3Binary (const std::string& bundle)
{
    // Returns the first .so in the bundle's Linux x86_64 folder; directory order is unspecified,
    // so with several files the choice is arbitrary. A missing folder throws filesystem_error from
    // the iterator.
    for (const auto& entry : std::filesystem::directory_iterator (bundle + "/Contents/x86_64-linux"))
        if (entry.path().extension() == ".so")
            return entry.path().string();
    throw std::runtime_error ("no module inside " + bundle);
}

// The state a VST3 host hands IComponent::setState: a stream to read from.
class ReadStream final : public IBStream
{
public:
    // Keeps a reference, not a copy: the byte vector must outlive the stream, as the caller's
    // state does in Vst3Host::load.
    explicit ReadStream (const std::vector<std::uint8_t>& bytes) : data (bytes) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Reads at most what remains: 4 bytes asked at position 8 of 10 gives 2. At the end it
        // gives 0 and still returns kResultOk, so the reader learns of the shortfall only from
        // numBytesRead.
        const auto n = std::max<int64> (0, std::min<int64> (numBytes, (int64) data.size() - position));
        std::memcpy (buffer, data.data() + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = (int32) n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void*, int32, int32*) override { return kResultFalse; }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // The base is 0 for kIBSeekSet, the position for kIBSeekCur, and the size for any other
        // mode, which covers kIBSeekEnd.
        const int64 base = mode == IBStream::kIBSeekSet ? 0 : mode == IBStream::kIBSeekCur ? position : (int64) data.size();
        // The target is clamped to 0..size: seeking -3 from the end of 10 bytes lands at 7, and
        // -20 lands at 0.
        position = std::clamp<int64> (base + pos, 0, (int64) data.size());
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultOk;
    }

private:
    const std::vector<std::uint8_t>& data;
    int64 position = 0;
};

class Vst3Host final : public FormatHost
{
public:
    explicit Vst3Host (const std::map<std::string, TableRow>& table) : table (table)
    {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here with dlerror's text;
        // RTLD_LOCAL keeps the module's symbols out of the global namespace.
        library = dlopen (vst3Binary (BZF_VST3_BUNDLE).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            throw std::runtime_error (dlerror());
        using Entry = bool (*) (void*);
        // ModuleEntry is called only if the module exports it; one that returns false stops
        // construction.
        if (auto entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry")); entry != nullptr && ! entry (library))
            throw std::runtime_error ("ModuleEntry failed");
        using GetFactory = IPluginFactory* (*) ();
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
        if (getFactory == nullptr || (factory = getFactory()) == nullptr)
            throw std::runtime_error ("the module has no factory");

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            // Each audio effect class overwrites the ID in turn, so the last one listed wins. With
            // none, the ID stays zero and createComponent returns null, which throws below.
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                std::memcpy (classId, info.cid, sizeof (TUID));
        }

        component = createComponent();
        // Initialised without a host context.
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            throw std::runtime_error ("the audio effect did not start");
        void* obj = nullptr;
        // The processor is queried from the component itself, so one object must implement both
        // interfaces.
        if (component->queryInterface (Vst::IAudioProcessor::iid, &obj) != kResultOk)
            throw std::runtime_error ("the audio effect has no IAudioProcessor");
        processor = static_cast<Vst::IAudioProcessor*> (obj);

        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        // One stereo bus each way; the results of these calls are not checked.
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        // Real-time processing of 32-bit samples, at most kMaxBlock frames, at kRate; activation
        // comes only after this setup succeeds.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, kMaxBlock, kRate };
        if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
            throw std::runtime_error ("the audio effect did not activate");
        processor->setProcessing (true);

        // A playing transport in 3/4 with a valid tempo and musical position; process advances it
        // block by block.
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                        | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kTimeSigValid;
        context.sampleRate = kRate;
        context.tempo = kTempo;
        context.timeSigNumerator = 3;
        context.timeSigDenominator = 4;
    }

    ~Vst3Host() override
    {
        // Teardown reverses setup: processing stops and the processor is released, then the
        // component is deactivated, terminated and released. ModuleExit and dlclose come only
        // after that, since the objects' code lives in the library.
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            processor->release();
        }
        if (component != nullptr)
        {
            component->setActive (false);
            component->terminate();
            component->release();
        }
        if (library != nullptr)
        {
            using Exit = bool (*)();
            if (auto exit = reinterpret_cast<Exit> (dlsym (library, "ModuleExit")))
                exit();
            dlclose (library);
        }
    }

    // A second instance of the effect, for the allocator's self-check.
    Vst::IComponent* createComponent()
    {
        void* obj = nullptr;
        if (factory->createInstance (classId, Vst::IComponent::iid, &obj) != kResultOk)
            return nullptr;
        return static_cast<Vst::IComponent*> (obj);
    }

    void set (const std::string& id, float normalised) override
    {
        // Appends one queue per call. A seventeenth edit before the next process throws
        // out_of_range, and so does an ID missing from the table.
        auto& queue = changes.queues.at ((size_t) changes.count++);
        queue.id = table.at (id).vst3Id;
        queue.value = normalised;
    }

    // The wrapper's "Bypass" parameter, listed without an ID.
    void bypass (bool on) override { set ("-", on ? 1.0f : 0.0f); }

    void load (const std::vector<std::uint8_t>& state) override
    {
        ReadStream stream (state);
        // A failed setState fails the test but does not stop it.
        EXPECT_EQ (component->setState (&stream), kResultOk);
    }

    int latency() override { return (int) processor->getLatencySamples(); }

    Counts process (int frames) override
    {
        fillInput (frames);
        float* inputs[] { in[0].data(), in[1].data() };
        float* outputs[] { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        data.processContext = &context;

        tresult result = kResultOk;
        // Only the process call sits inside the counting window; building ProcessData and the
        // buffers stays outside it.
        const auto counts = counting_allocator::during ([&] { result = processor->process (data); });
        EXPECT_EQ (result, kResultOk);
        // This block has used up the edits; the next block starts with none.
        changes.count = 0;
        context.projectTimeSamples += frames;
        // Musical time advances in quarter notes: 4096 frames at 48 kHz is 0.0853 s, which at 128
        // BPM is about 0.182 of a beat. A zero-frame block moves neither position.
        context.projectTimeMusic += frames / kRate * kTempo / 60.0;
        return counts;
    }

private:
    const std::map<std::string, TableRow>& table;
    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    TUID classId {};
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    ParamChanges changes;
    Vst::ProcessContext context {};
};

// LV2: the bundle found by lilv and run by the project's LV2 host, which
// sends the transport only when it jumps, as Ardour does.
class Lv2Host final : public FormatHost
{
public:
    // Members initialise in declaration order (world, description, instance), and each needs the
    // one before, so reordering the fields would hand describe or the instance an unbuilt world.
    Lv2Host()
        : world (BZF_LV2_BUNDLE),
          description (world.describe (world.plugin (kLv2Uri))),
          instance (std::make_unique<bzf::lv2::Instance> (world.plugin (kLv2Uri), description, kRate, kMaxBlock))
    {
        instance->play (kTempo);
    }

    bzf::lv2::Instance& plugin() { return *instance; }

    void load (const std::vector<std::uint8_t>& state) override { instance->restoreState (state); }

    // The latency port, written at each run.
    int latency() override { return (int) instance->latency(); }

    void set (const std::string& id, float normalised) override
    {
        const auto* parameter = description.findParameter (id);
        // An ID the description lacks fails the test and returns from set without queuing
        // anything.
        ASSERT_NE (parameter, nullptr) << id;
        // The normalised value is scaled onto the port's own range: 0.25 on a port from 0 to 10
        // queues 2.5.
        instance->queueParameter (*parameter,
                                  parameter->minimum + normalised * (parameter->maximum - parameter->minimum));
    }

    // The LV2 enabled state is the inverse of bypass, so switching bypass on sends false.
    void bypass (bool on) override { ASSERT_TRUE (instance->setEnabled (! on)); }

    Counts process (int frames) override
    {
        fillInput (frames);
        const float* inputs[] { in[0].data(), in[1].data() };
        float* outputs[] { out[0].data(), out[1].data() };
        Counts counts;
        // The instance calls this hook when it enters and leaves the plug-in's run. Counting
        // starts on entry and the counts are taken on exit, so only the run itself is counted.
        instance->runWatch = [&counts] (bool inside) {
            if (inside)
                counting_allocator::start();
            else
                counts = counting_allocator::stop();
        };
        instance->process (inputs, outputs, (std::uint32_t) frames);
        // Cleared before returning, so the hook, which holds the local counts by reference, is
        // never called after they are gone.
        instance->runWatch = nullptr;
        return counts;
    }

private:
    bzf::lv2::World world;
    bzf::lv2::Description description;
    std::unique_ptr<bzf::lv2::Instance> instance;
};

// VST2: the project's host, its callback answering the time queries.
class Vst2Host final : public FormatHost
{
public:
    explicit Vst2Host (const std::map<std::string, TableRow>& table)
        : table (table), plugin (bzf::host::Plugin::load (BZF_MODULE_PATH, kRate, kMaxBlock))
    {
        // The transport is set before mainsOn and startProcess, so the first time query already
        // sees a playing 3/4 at kTempo.
        bzf::host::Transport transport;
        transport.playing = true;
        transport.tempo = kTempo;
        transport.timeSigNumerator = 3;
        plugin->host().setTransport (transport);
        plugin->mainsOn();
        plugin->startProcess();
    }

    // VST2 addresses parameters by the index from the table.
    void set (const std::string& id, float normalised) override { plugin->setParameter (table.at (id).index, normalised); }
    void bypass (bool on) override { plugin->setBypass (on); }

    void load (const std::vector<std::uint8_t>& state) override { plugin->setChunk (state, false); }

    int latency() override { return plugin->effect()->initialDelay; }

    Counts process (int frames) override
    {
        fillInput (frames);
        float* inputs[] { in[0].data(), in[1].data() };
        float* outputs[] { out[0].data(), out[1].data() };
        return counting_allocator::during ([&] { plugin->processReplacing (inputs, outputs, frames); });
    }

private:
    const std::map<std::string, TableRow>& table;
    std::unique_ptr<bzf::host::Plugin> plugin;
};

// --- the tests ----------------------------------------------------------------------

class Formats : public testing::TestWithParam<const char*>
{
protected:
    // Read anew for each test; an incomplete table throws while the fixture is built.
    std::map<std::string, TableRow> table = readTable();

    std::unique_ptr<FormatHost> load()
    {
        const std::string format = GetParam();
        if (format == "VST3")
            return std::make_unique<Vst3Host> (table);
        if (format == "LV2")
            return std::make_unique<Lv2Host>();
        // Any name other than VST3 and LV2 gets the VST2 host.
        return std::make_unique<Vst2Host> (table);
    }
};

// Ten entries per choice: index 4 gives 4/9, about 0.444.
float choice (int index) { return (float) index / 9.0f; }

// The counts reach inside a loaded module: creating an effect allocates there.
TEST (FormatAllocation, CountingAllocatorSeesWhatAModuleAllocates)
{
    const auto table = readTable();
    Vst3Host host (table);
    Vst::IComponent* second = nullptr;
    // If creating an effect counted nothing here, the zeros in the tests below would say nothing
    // about the module's own allocations.
    const auto counts = counting_allocator::during ([&] { second = host.createComponent(); });
    ASSERT_NE (second, nullptr);
    // Released while the host, and so the library, still exists.
    second->release();
    EXPECT_GT (counts.allocations, 0);
}

// Every filter type and slope, resonance, edits with the blocks, modulation
// under a playing transport, odd and empty blocks, the host's bypass switched
// on and off within and across its fades.
TEST_P (Formats, ProcessingNeverAllocates)
{
    auto host = load();
    // Both lfo1T_ settings stay at full for every block.
    host->set ("lfo1T_lpf", 1.0f);
    host->set ("lfo1T_hpf", 1.0f);
    long blocks = 0;
    Counts total;
    // 3 filter types by 10 slopes by 3 resonances make 90 settings, each run over 4 blocks: 360
    // blocks in all.
    for (int filterType : { 0, 1, 2 })
        for (int slope = 0; slope < 10; ++slope)
            for (float reso : { 0.0f, 0.6f, 1.0f })
            {
                host->set ("filtmode", choice (filterType));
                host->set ("hp_mode", choice (slope));
                // The lowpass slope runs opposite to the highpass one, so slope 0 on one side
                // meets 9 on the other.
                host->set ("lp_mode", choice (9 - slope));
                host->set ("hp_reso", reso);
                host->set ("lp_reso", 1.0f - reso);
                // The cutoffs step with the slope: hp_freq from 0 to 0.9, lp_freq from 1 down to
                // 0.55.
                host->set ("hp_freq", 0.1f * (float) slope);
                host->set ("lp_freq", 1.0f - 0.05f * (float) slope);
                host->bypass (slope % 4 == 1 || slope % 4 == 2);
                for (int frames : { kMaxBlock, 1, 0, 333 })
                {
                    // Bypass is on for slopes 1, 2, 5, 6 and 9 before the first block, then set to
                    // whether the slope is odd before the 1-frame block. So slope 2 switches on
                    // and then off, slope 3 off and then on, and slope 1 stays on.
                    if (frames == 1)
                        host->bypass (slope % 2 == 1);
                    const auto counts = host->process (frames);
                    total.allocations += counts.allocations;
                    total.releases += counts.releases;
                    ++blocks;
                }
            }
    EXPECT_EQ (total.allocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (total.releases, 0) << "over " << blocks << " blocks";
}

// The oversampling chosen by state loads between blocks, as a host restores
// a project or a preset while it plays: every factor runs without allocating.
TEST_P (Formats, SwitchingTheOversamplingNeverAllocates)
{
    auto host = load();
    host->set ("filtmode", choice (1));
    host->set ("lp_mode", choice (3));
    host->set ("lp_reso", 1.0f);
    long blocks = 0;
    Counts total;
    // Factor 8 comes twice, so the oversampling goes both up and down: 4 to 8, 8 to 1, 1 to 2,
    // then 2 to 8.
    for (const int factor : { 4, 8, 1, 2, 8 })
    {
        // lp_mode in the text equals choice(3), the value set above.
        const std::string text = "<settings lp_mode=\"0.3333\" oversampling=\"" + std::to_string (factor) + "\"/>";
        // The state is four marker bytes, then the text's length in four bytes lowest first, then
        // the text and a closing zero byte that the length leaves out. A 60-byte text gives 60, 0,
        // 0, 0.
        std::vector<std::uint8_t> state { 'V', 'C', '2', '!' };
        for (int i = 0; i < 4; ++i)
            state.push_back ((std::uint8_t) (text.size() >> (8 * i)));
        state.insert (state.end(), text.begin(), text.end());
        state.push_back (0);
        // The load sits between blocks, outside any counting window; only the blocks after it must
        // not allocate.
        host->load (state);
        for (int frames : { kMaxBlock, 1, 0, 333 })
        {
            const auto counts = host->process (frames);
            total.allocations += counts.allocations;
            total.releases += counts.releases;
            ++blocks;
        }
        // The load took: the plug-in runs at the factor and says so.
        if (factor == 1)
            EXPECT_EQ (host->latency(), 0);
        else
            EXPECT_GT (host->latency(), 0) << factor << "x";
    }
    EXPECT_EQ (total.allocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (total.releases, 0) << "over " << blocks << " blocks";
}

// The test names are the format strings: VST3, LV2 and VST2.
INSTANTIATE_TEST_SUITE_P (AllFormats, Formats, testing::Values ("VST3", "LV2", "VST2"),
                          [] (const auto& info) { return std::string (info.param); });

// A saved state without the time of its save, which moves on between saves.
std::string settingsOf (const std::vector<std::uint8_t>& state)
{
    const std::string text (state.begin(), state.end());
    // Each date_modified value is emptied, so two saves compare equal when only their save times
    // differ.
    return std::regex_replace (text, std::regex ("date_modified=\"[^\"]*\""), "date_modified=\"\"");
}

// A damaged project can hold a state string whose byte count its characters
// cannot hold: the plug-in refuses it before allocating that count, and keeps
// its settings.
TEST (Lv2StateString, ACountItsCharactersCannotHoldIsRefusedWithoutAllocatingIt)
{
    Lv2Host host;
    host.set ("lp_freq", 0.25f);
    // One block applies the queued lp_freq before the state is saved.
    host.process (64);
    const auto before = settingsOf (host.plugin().saveState());
    // The saved settings must show the edit, or the later comparison could pass on defaults alone.
    ASSERT_NE (before.find ("lp_freq=\"0.25"), std::string::npos);

    for (const char* damaged : { "400000000.AAAAAAAA", "-8.AAAAAAAA", "400000000" })
    {
        SCOPED_TRACE (damaged);
        bool refused = false;
        // The counting window covers the whole restore attempt, and only HostError counts as a
        // refusal.
        const auto counts = counting_allocator::during ([&] {
            try
            {
                host.plugin().restoreStateString (damaged);
            }
            catch (const bzf::host::HostError&)
            {
                refused = true;
            }
        });
        EXPECT_TRUE (refused);
        // No single request may reach 1 MiB (1,048,576 bytes).
        EXPECT_LT (counts.largest, 1u << 20);
        // After each refusal, the saved settings, save time aside, must match those from before.
        EXPECT_EQ (settingsOf (host.plugin().saveState()), before);
    }
}

} // namespace
