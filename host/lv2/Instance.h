// A running instance of an LV2 plug-in: the features it asks for, a buffer
// on every port it declares, hand-built events on its atom input (patch:Set
// for parameters, time:Position when the position jumps), its atom output read back
// after each block, and its state through the state interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include "UridMap.h"
#include "World.h"

namespace bzf::lv2 {

class Instance
{
public:
    // Throws HostError when the plug-in needs a feature this host lacks,
    // declares a port it cannot connect, or fails to instantiate.
    Instance(const LilvPlugin* plugin, const Description& description, double sampleRate, std::uint32_t maxBlock);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Sent at the start of the next block, in this order; value in the
    // parameter's own range.
    void queueParameter(const Parameter& parameter, float value);
    // From the next block the transport rolls from the song start.
    void play(double beatsPerMinute);

    // One block of frames <= maxBlock; in and out have one pointer per audio
    // input and output port, in port order.
    void process(const float* const* in, float* const* out, std::uint32_t frames);

    // The plug-in's settings bytes (its state string, decoded).
    std::vector<std::uint8_t> saveState();
    // Hands the bytes to the plug-in as its state string; throws HostError
    // when the plug-in reports a failure.
    void restoreState(const std::vector<std::uint8_t>& bytes);
    // Hands the text to the plug-in as its state string, as a project holds
    // it, well-formed or not; throws HostError when the plug-in refuses it.
    void restoreStateString(const std::string& text);

    // patch:Set messages the plug-in sent in the last block.
    const std::vector<std::pair<std::string, float>>& reportedParameters() const { return reported_; }
    float latency() const;
    // The lv2:enabled port, the host's bypass the other way round, from the
    // next block; false when the plug-in has no such port.
    bool setEnabled(bool enabled);

    // Called with true right before the plug-in's run and with false right
    // after it, so that a test can watch what the plug-in itself does.
    std::function<void(bool inside)> runWatch;

    std::uint32_t numAudioInputs() const { return static_cast<std::uint32_t>(audioIn_.size()); }
    std::uint32_t numAudioOutputs() const { return static_cast<std::uint32_t>(audioOut_.size()); }
    LV2_Handle handle() const { return lilv_instance_get_handle(instance_); }
    UridMap& urids() { return *urids_; }
    const Description& description() const { return description_; }

private:
    void writeInputEvents();
    void readOutputEvents();
    std::string stateKey() const { return description_.uri + ":StateString"; }
    const LV2_State_Interface* stateInterface() const;

    const Description& description_;
    double sampleRate_;
    std::uint32_t maxBlock_;
    std::unique_ptr<UridMap> urids_;
    std::vector<LV2_Options_Option> options_;
    std::int32_t minBlockValue_ = 1;
    std::int32_t maxBlockValue_;
    std::int32_t sequenceSizeValue_;
    float sampleRateValue_;
    LV2_Feature optionsFeature_;
    LV2_Feature boundedFeature_;
    std::vector<const LV2_Feature*> features_;

    LilvInstance* instance_ = nullptr;
    std::vector<std::vector<float>> audioIn_, audioOut_;
    std::vector<float> controls_; // one per port; the non-control ones unused
    std::vector<std::uint64_t> atomIn_, atomOut_; // 64-bit aligned, as atoms need
    int latencyPort_ = -1;
    int enabledPort_ = -1;
    LV2_Atom_Forge forge_;

    std::vector<std::pair<LV2_URID, float>> pendingSets_;
    bool playing_ = false;
    bool positionJumped_ = false; // a time:Position goes out with the next block
    double beatsPerMinute_ = 120.0;
    double beat_ = 0.0; // quarter notes from the song start
    std::int64_t frame_ = 0;
    std::vector<std::pair<std::string, float>> reported_;
};

} // namespace bzf::lv2
