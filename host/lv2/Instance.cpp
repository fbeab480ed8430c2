/*
 * Wraps one lilv plug-in instance with host-owned buffers: the constructor sizes the atom buffers,
 * builds the options and features, checks the plug-in's required features, instantiates, connects
 * every port and activates. Each process call copies audio in, forges queued patch:Set messages
 * and any transport jump into the atom input, resets the atom output, runs, collects the patch:Set
 * messages the plug-in wrote, copies audio out and advances the transport. queueParameter and play
 * only take effect on the next process call. State is saved and restored through the LV2 state
 * interface as one string property under stateKey(), holding the bytes in base-64.
 */
#include "Instance.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include "StateString.h"
#include "bzf/host/Module.h"

namespace bzf::lv2 {

namespace {

using host::HostError;

// Room for a patch:Set of every parameter of a large plug-in and a position.
constexpr std::uint32_t kMinInputBytes = 65536;
// The transport assumes 4/4 time throughout.
constexpr double kBeatsPerBar = 4.0;
constexpr std::int32_t kBeatUnit = 4;

// Rounds up to whole 64-bit words, so the atom buffer is 8-byte aligned as atoms need: 13 bytes
// give 2 words, 16 bytes.
std::vector<std::uint64_t> atomBuffer(std::uint32_t bytes)
{
    return std::vector<std::uint64_t>((bytes + 7) / 8);
}

// In bytes, so possibly up to 7 more than were asked for.
std::uint32_t capacity(const std::vector<std::uint64_t>& buffer)
{
    return static_cast<std::uint32_t>(buffer.size() * sizeof(std::uint64_t));
}

// What a state:interface save hands the host, by key.
struct StoredProperty
{
    std::vector<std::uint8_t> value;
    std::uint32_t type = 0;
};

// Copies the bytes into the map; a second store under the same key replaces the first, and the
// flags are ignored.
LV2_State_Status storeProperty(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                               std::uint32_t type, std::uint32_t)
{
    auto& stored = *static_cast<std::map<std::uint32_t, StoredProperty>*>(handle);
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    stored[key] = { std::vector<std::uint8_t>(bytes, bytes + size), type };
    return LV2_STATE_SUCCESS;
}

// The one property a restore offers.
struct OfferedProperty
{
    std::uint32_t key;
    std::uint32_t type;
    const std::string* text; // with its terminating zero
};

// Answers only the one offered key and returns null for any other; the size counts the terminating
// zero.
const void* retrieveProperty(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                             std::uint32_t* flags)
{
    const auto& offered = *static_cast<const OfferedProperty*>(handle);
    if (key != offered.key)
        return nullptr;
    *size = offered.text->size() + 1;
    *type = offered.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return offered.text->c_str();
}

} // namespace

Instance::Instance(const LilvPlugin* plugin, const Description& description, double sampleRate, std::uint32_t maxBlock)
    : description_(description), sampleRate_(sampleRate), maxBlock_(maxBlock), urids_(std::make_unique<UridMap>()),
      maxBlockValue_(static_cast<std::int32_t>(maxBlock)), sampleRateValue_(static_cast<float>(sampleRate))
{
    // The input holds at least 64 KiB or the largest size an atom input asks for; each atom output
    // gets the largest size asked, but never less than a sequence header.
    std::uint32_t atomInBytes = kMinInputBytes;
    std::uint32_t atomOutBytes = 0;
    for (const auto& p : description.ports)
    {
        if (p.kind == PortKind::atomIn)
            atomInBytes = std::max(atomInBytes, p.minimumSize);
        if (p.kind == PortKind::atomOut)
            atomOutBytes = std::max({ atomOutBytes, p.minimumSize, static_cast<std::uint32_t>(sizeof(LV2_Atom_Sequence)) });
    }
    atomIn_ = atomBuffer(atomInBytes);
    atomOut_ = atomBuffer(atomOutBytes);
    // The sequenceSize option reports the larger of the two buffers.
    sequenceSizeValue_ = static_cast<std::int32_t>(std::max(capacity(atomIn_), capacity(atomOut_)));

    UridMap& u = *urids_;
    const LV2_URID intType = u.map(LV2_ATOM__Int);
    // The options point at members rather than copies, so they stay valid as long as the Instance
    // does.
    const auto option = [&](const char* key, const std::int32_t* value) {
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, u.map(key), sizeof(std::int32_t), intType, value };
    };
    // The list ends with an all-zero option, as the options feature expects.
    options_ = {
        option(LV2_BUF_SIZE__minBlockLength, &minBlockValue_),
        option(LV2_BUF_SIZE__maxBlockLength, &maxBlockValue_),
        option(LV2_BUF_SIZE__nominalBlockLength, &maxBlockValue_),
        option(LV2_BUF_SIZE__sequenceSize, &sequenceSizeValue_),
        { LV2_OPTIONS_INSTANCE, 0, u.map(LV2_PARAMETERS__sampleRate), sizeof(float), u.map(LV2_ATOM__Float),
          &sampleRateValue_ },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    optionsFeature_ = { LV2_OPTIONS__options, options_.data() };
    boundedFeature_ = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The feature list ends with nullptr, which the required-feature check below leaves out
    // through end() - 1.
    features_ = { u.mapFeature(), u.unmapFeature(), &optionsFeature_, &boundedFeature_, nullptr };

    for (const auto& required : description.requiredFeatures)
    {
        const bool provided = std::any_of(features_.begin(), features_.end() - 1,
                                          [&](const LV2_Feature* f) { return required == f->URI; });
        if (!provided)
            throw HostError("<" + description.uri + "> needs the feature <" + required
                            + ">, which this host does not provide");
    }

    instance_ = lilv_plugin_instantiate(plugin, sampleRate, features_.data());
    if (instance_ == nullptr)
        throw HostError("<" + description.uri + "> failed to instantiate");

    // controls_ is indexed by port index, and every control port, input or output, gets its own
    // slot.
    controls_.assign(description.ports.size(), 0.0f);
    for (const auto& p : description.ports)
    {
        void* data = nullptr;
        switch (p.kind)
        {
            case PortKind::audioIn:
                // Each audio port has its own buffer of maxBlock frames; reallocating the outer
                // vector moves the inner vectors without moving their data, so pointers already
                // connected stay good.
                data = audioIn_.emplace_back(maxBlock).data();
                break;
            case PortKind::audioOut:
                data = audioOut_.emplace_back(maxBlock).data();
                break;
            case PortKind::atomIn:
                // All atom inputs share one buffer and all atom outputs another.
                data = atomIn_.data();
                break;
            case PortKind::atomOut:
                data = atomOut_.data();
                break;
            case PortKind::controlIn:
            case PortKind::controlOut:
                // A control without a default starts at 0.
                controls_[p.index] = std::isnan(p.defaultValue) ? 0.0f : p.defaultValue;
                if (p.designation == LV2_CORE__latency)
                    latencyPort_ = static_cast<int>(p.index);
                if (p.designation == LV2_CORE__enabled && p.kind == PortKind::controlIn)
                    enabledPort_ = static_cast<int>(p.index);
                data = &controls_[p.index];
                break;
            case PortKind::other:
                // An optional port of an unknown kind is connected to nullptr.
                if (!p.optional)
                {
                    // The destructor does not run for a constructor that throws, so the instance
                    // is freed here.
                    lilv_instance_free(instance_);
                    throw HostError("port " + std::to_string(p.index) + " '" + p.symbol
                                    + "' is of a kind this host cannot connect");
                }
                break;
        }
        lilv_instance_connect_port(instance_, p.index, data);
    }
    lv2_atom_forge_init(&forge_, u.mapData());
    // Activation comes after every port is connected.
    lilv_instance_activate(instance_);
}

Instance::~Instance()
{
    // Deactivated before it is freed, mirroring activate at the end of the constructor.
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// The URI is mapped now, and the message goes out at the start of the next process call.
void Instance::queueParameter(const Parameter& parameter, float value)
{
    pendingSets_.emplace_back(urids_->map(parameter.uri), value);
}

void Instance::play(double beatsPerMinute)
{
    playing_ = true;
    // The jump flag makes the next block send a time:Position from frame 0 and beat 0.
    positionJumped_ = true;
    beatsPerMinute_ = beatsPerMinute;
    beat_ = 0.0;
    frame_ = 0;
}

bool Instance::setEnabled(bool enabled)
{
    // False when the plug-in has no enabled control input, leaving nothing changed.
    if (enabledPort_ < 0)
        return false;
    controls_[static_cast<std::size_t>(enabledPort_)] = enabled ? 1.0f : 0.0f;
    return true;
}

float Instance::latency() const
{
    // Zero without a latency port; the value means something only once the plug-in has run a
    // block.
    return latencyPort_ < 0 ? 0.0f : controls_[static_cast<std::size_t>(latencyPort_)];
}

// Every event has frame time 0. fits turns false at the first forge failure and skips everything
// after it; an object is popped only when complete. Pending sets are cleared even when the events
// do not fit, and then the call throws.
void Instance::writeInputEvents()
{
    UridMap& u = *urids_;
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(atomIn_.data()), capacity(atomIn_));
    LV2_Atom_Forge_Frame sequence;
    bool fits = lv2_atom_forge_sequence_head(&forge_, &sequence, 0) != 0;

    for (const auto& [property, value] : pendingSets_)
    {
        LV2_Atom_Forge_Frame object;
        fits = fits && lv2_atom_forge_frame_time(&forge_, 0)
            && lv2_atom_forge_object(&forge_, &object, 0, u.map(LV2_PATCH__Set))
            && lv2_atom_forge_key(&forge_, u.map(LV2_PATCH__property)) && lv2_atom_forge_urid(&forge_, property)
            && lv2_atom_forge_key(&forge_, u.map(LV2_PATCH__value)) && lv2_atom_forge_float(&forge_, value);
        if (fits)
            lv2_atom_forge_pop(&forge_, &object);
    }
    pendingSets_.clear();

    // A position goes out only when it jumps (here: when the transport
    // starts), as Ardour sends it; the plug-in carries it on between.
    if (positionJumped_)
    {
        positionJumped_ = false;
        // What Ardour sends: the bar and the beat in it (4/4 time), not the
        // beat since the start.
        const double bar = std::floor(beat_ / kBeatsPerBar);
        LV2_Atom_Forge_Frame object;
        fits = fits && lv2_atom_forge_frame_time(&forge_, 0)
            && lv2_atom_forge_object(&forge_, &object, 0, u.map(LV2_TIME__Position))
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__frame)) && lv2_atom_forge_long(&forge_, frame_)
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__speed)) && lv2_atom_forge_float(&forge_, 1.0f)
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__bar))
            && lv2_atom_forge_long(&forge_, static_cast<std::int64_t>(bar))
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__barBeat))
            && lv2_atom_forge_float(&forge_, static_cast<float>(beat_ - bar * kBeatsPerBar))
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__beatUnit)) && lv2_atom_forge_int(&forge_, kBeatUnit)
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__beatsPerBar))
            && lv2_atom_forge_float(&forge_, static_cast<float>(kBeatsPerBar))
            && lv2_atom_forge_key(&forge_, u.map(LV2_TIME__beatsPerMinute))
            && lv2_atom_forge_float(&forge_, static_cast<float>(beatsPerMinute_));
        if (fits)
            lv2_atom_forge_pop(&forge_, &object);
    }
    if (!fits)
        throw HostError("the events of one block do not fit the atom input buffer");
    lv2_atom_forge_pop(&forge_, &sequence);
}

// Reads only if the plug-in left a real sequence whose size fits the buffer; a buffer still
// holding the Chunk that process wrote yields nothing.
void Instance::readOutputEvents()
{
    reported_.clear();
    UridMap& u = *urids_;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(atomOut_.data());
    if (sequence->atom.type != u.map(LV2_ATOM__Sequence) || sequence->atom.size > capacity(atomOut_) - sizeof(LV2_Atom))
        return;
    const LV2_URID object = u.map(LV2_ATOM__Object);
    const LV2_URID set = u.map(LV2_PATCH__Set);
    const LV2_URID urid = u.map(LV2_ATOM__URID);
    const LV2_URID floatType = u.map(LV2_ATOM__Float);
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != object)
            continue;
        const auto* body = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (body->body.otype != set)
            continue;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(body, u.map(LV2_PATCH__property), &property, u.map(LV2_PATCH__value), &value, 0);
        // Only patch:Set objects whose property is a URID and whose value is a float are reported;
        // others are skipped.
        if (property == nullptr || property->type != urid || value == nullptr || value->type != floatType)
            continue;
        // A URID the map cannot unmap is reported with an empty URI.
        const char* uri = u.unmap(reinterpret_cast<const LV2_Atom_URID*>(property)->body);
        reported_.emplace_back(uri != nullptr ? uri : "", reinterpret_cast<const LV2_Atom_Float*>(value)->body);
    }
}

void Instance::process(const float* const* in, float* const* out, std::uint32_t frames)
{
    // in and out must hold a pointer for each audio input and output port, each at least frames
    // long.
    if (frames > maxBlock_)
        throw HostError("block of " + std::to_string(frames) + " frames is above the maximum given to the plug-in");
    for (std::size_t c = 0; c < audioIn_.size(); ++c)
        std::copy_n(in[c], frames, audioIn_[c].begin());
    // Whole buffers are cleared, so a plug-in that writes nothing gives silence.
    for (auto& b : audioOut_)
        std::fill(b.begin(), b.end(), 0.0f);

    writeInputEvents();
    // The output sequence is reset to an empty chunk of its whole capacity.
    auto* outSequence = reinterpret_cast<LV2_Atom*>(atomOut_.data());
    // An output sequence port starts each run as a Chunk whose size is the room the plug-in may
    // write into.
    outSequence->type = urids_->map(LV2_ATOM__Chunk);
    outSequence->size = capacity(atomOut_) - static_cast<std::uint32_t>(sizeof(LV2_Atom));

    // runWatch, when set, brackets only the plug-in's run call.
    if (runWatch)
        runWatch(true);
    lilv_instance_run(instance_, frames);
    if (runWatch)
        runWatch(false);
    readOutputEvents();

    for (std::size_t c = 0; c < audioOut_.size(); ++c)
        std::copy_n(audioOut_[c].begin(), frames, out[c]);
    if (playing_)
    {
        frame_ += frames;
        // At 120 BPM and 48 kHz, a 512-frame block moves on 512 × 120 / (60 × 48000) ≈ 0.0213
        // beats.
        beat_ += frames * beatsPerMinute_ / (60.0 * sampleRate_);
    }
}

const LV2_State_Interface* Instance::stateInterface() const
{
    const auto* iface = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    // Both save and restore are required, even when only one is used.
    if (iface == nullptr || iface->save == nullptr || iface->restore == nullptr)
        throw HostError("<" + description_.uri + "> has no state interface");
    return iface;
}

std::vector<std::uint8_t> Instance::saveState()
{
    const auto* iface = stateInterface();
    std::map<std::uint32_t, StoredProperty> stored;
    const LV2_Feature* features[] = { urids_->mapFeature(), urids_->unmapFeature(), nullptr };
    // The plug-in's properties are collected into a map by key, and only the one under stateKey()
    // is used.
    const auto status = iface->save(handle(), storeProperty, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    if (status != LV2_STATE_SUCCESS)
        throw HostError("<" + description_.uri + "> failed to save its state (status " + std::to_string(status) + ")");

    const auto it = stored.find(urids_->map(stateKey()));
    if (it == stored.end() || it->second.type != urids_->map(LV2_ATOM__String) || it->second.value.empty())
        throw HostError("<" + description_.uri + "> stored no string property <" + stateKey() + ">");
    const auto& value = it->second.value;
    // The string is stored with its terminating zero.
    const std::string text(value.begin(), std::find(value.begin(), value.end(), std::uint8_t { 0 }));
    auto bytes = decodeStateString(text);
    // Fails when the text does not decode with decodeStateString.
    if (!bytes)
        throw HostError("<" + description_.uri + "> stored a state string that is not in the framework's base-64 form");
    return *bytes;
}

void Instance::restoreState(const std::vector<std::uint8_t>& bytes)
{
    // Encodes the bytes into the same string form that saveState decodes.
    restoreStateString(encodeStateString(bytes));
}

void Instance::restoreStateString(const std::string& text)
{
    const auto* iface = stateInterface();
    // The restore is offered that single string property under stateKey(), marked POD and
    // portable.
    OfferedProperty offered { urids_->map(stateKey()), urids_->map(LV2_ATOM__String), &text };
    const LV2_Feature* features[] = { urids_->mapFeature(), urids_->unmapFeature(), nullptr };
    const auto status = iface->restore(handle(), retrieveProperty, &offered, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                       features);
    if (status != LV2_STATE_SUCCESS)
        throw HostError("<" + description_.uri + "> failed to restore the state (status " + std::to_string(status) + ")");
}

} // namespace bzf::lv2
