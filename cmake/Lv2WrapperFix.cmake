# The LV2 module is built from a checked copy of the framework's LV2 wrapper
# (cmake/WrapperCopy.cmake) that mends four faults of JUCE 7.0.5:
# - It forgets the host's position at the start of every block and knows it
#   only in blocks that carry a time:Position event. Hosts send one when the
#   position jumps (Ardour: start, locate, loop); LV2's time rules ask the
#   plug-in to carry position, tempo and speed on between events. The copy
#   does: the position moves on by the frames processed at the last speed.
# - It announces a parameter's value on its atom output only when the value
#   changes through a parameter notification, so hosts never learn the values
#   the plug-in starts with or restores from a state. The copy announces every
#   value at instantiation and after each state restore.
# - It trusts the byte count at the start of a state string and allocates it:
#   a damaged session could make it allocate without bound. The copy refuses a
#   count that the string's characters cannot hold.
# - It lists each program as a preset that only selects that program. This
#   plug-in has one program, so hosts listed one nameless preset that changed
#   nothing. The copy lists the factory presets instead, each with its state.

include(${CMAKE_CURRENT_LIST_DIR}/WrapperCopy.cmake)

function(bzf_fix_lv2_wrapper)
    set(client_target juce_audio_plugin_client_LV2)
    if(NOT TARGET ${client_target})
        return()
    endif()
    set(client_file juce_audio_plugin_client_LV2.cpp)
    bzf_wrapper_client_dir(${client_target} ${client_file} client_dir)
    set(out_dir "${CMAKE_BINARY_DIR}/lv2-wrapper")

    file(READ "${client_dir}/LV2/juce_LV2_Client.cpp" wrapper)

    # The position, carried on between events.
    bzf_wrapper_replace(wrapper "LV2 position" [=[
    void invalidate() { info = nullopt; }
]=] [=[
    // Moves the last position on by the frames of a block (those after the
    // event, in the block of the event) at the last speed, counted from the
    // event so that no error accumulates. The bar and its start are known
    // only in the block of an event.
    void carryOn (uint32_t numFrames)
    {
        if (! info.hasValue() || speed == 0.0f)
            return;

        framesSinceEvent += (double) ((int64_t) numFrames - framesIntoBlock) * (double) speed;
        framesIntoBlock = 0;

        if (eventFrame.hasValue())
        {
            const auto frame = *eventFrame + framesSinceEvent;
            info->setTimeInSamples ((int64_t) std::floor (frame));
            info->setTimeInSeconds (frame / sampleRate);
        }

        if (eventPpq.hasValue() && info->getBpm().hasValue())
            info->setPpqPosition (*eventPpq + framesSinceEvent * *info->getBpm() / (60.0 * sampleRate));

        info->setBarCount (nullopt);
        info->setPpqPositionOfLastBarStart (nullopt);
    }
]=])
    # Hosts such as Ardour send the bar and the beat in the bar, not the
    # beat since the start: the position in quarter notes follows from them.
    bzf_wrapper_replace(wrapper "LV2 bar beat atom" [=[
        const LV2_Atom* atomBar            = nullptr;
]=] [=[
        const LV2_Atom* atomBar            = nullptr;
        const LV2_Atom* atomBarBeat        = nullptr;
]=])
    bzf_wrapper_replace(wrapper "LV2 bar beat query" [=[
                                        { mLV2_TIME__bar,               &atomBar },
]=] [=[
                                        { mLV2_TIME__bar,               &atomBar },
                                        { mLV2_TIME__barBeat,           &atomBarBeat },
]=])
    bzf_wrapper_replace(wrapper "LV2 bar beat urid" [=[
    X (LV2_TIME__bar)
]=] [=[
    X (LV2_TIME__bar)
    X (LV2_TIME__barBeat)
]=])
    bzf_wrapper_replace(wrapper "LV2 speed" [=[
        info->setIsPlaying (parser.parseNumericAtom<float> (atomSpeed).orFallback (0.0f) != 0.0f);
]=] [=[
        speed = parser.parseNumericAtom<float> (atomSpeed).orFallback (0.0f);
        info->setIsPlaying (speed != 0.0f);
        framesIntoBlock = event->time.frames;

        const auto bar = parser.parseNumericAtom<int64_t> (atomBar);
        const auto barBeat = parser.parseNumericAtom<double> (atomBarBeat);

        if (bar.hasValue() && numerator.hasValue() && denominator.hasValue() && *denominator > 0)
        {
            // Beats of the time signature's unit, as quarter notes.
            const auto quarters = 4.0 / (double) *denominator;
            const auto barStart = (double) *bar * (double) *numerator * quarters;
            info->setPpqPositionOfLastBarStart (barStart);

            if (! info->getPpqPosition().hasValue() && barBeat.hasValue())
                info->setPpqPosition (barStart + *barBeat * quarters);
        }

        framesSinceEvent = 0.0;
        eventPpq = info->getPpqPosition();
        eventFrame = nullopt;
]=])
    bzf_wrapper_replace(wrapper "LV2 frame" [=[
            info->setTimeInSamples (*parsed);
]=] [=[
            info->setTimeInSamples (*parsed);
            eventFrame = (double) *parsed;
]=])
    bzf_wrapper_replace(wrapper "LV2 position members" [=[
    Optional<PositionInfo> info;
    double sampleRate;
]=] [=[
    Optional<PositionInfo> info;
    double sampleRate;
    Optional<double> eventFrame, eventPpq;
    double framesSinceEvent = 0.0;
    float speed = 0.0f;
    int64_t framesIntoBlock = 0;
]=])
    bzf_wrapper_replace(wrapper "LV2 block start" [=[
        midi.clear();
        playHead.invalidate();
]=] [=[
        midi.clear();
]=])
    bzf_wrapper_replace(wrapper "LV2 block end" [=[
        ports.writeLatency (processor->getLatencySamples());
]=] [=[
        ports.writeLatency (processor->getLatencySamples());
        playHead.carryOn (numSteps);
]=])

    # Every value announced at the start and after a state restore.
    bzf_wrapper_replace(wrapper "LV2 announce" [=[
    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };
]=] [=[
    // Every value goes out on the atom output at the next block: LV2 hosts
    // learn the plug-in's values only from it.
    void announceAll() noexcept
    {
        for (auto* param : legacyParameters)
            stateCache.setValueAndBits ((size_t) param->getParameterIndex(), param->getValue(), newClientValue);
    }

    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };
]=])
    bzf_wrapper_replace(wrapper "LV2 announce at start" [=[
        prepare (sampleRate, (int) maxBlockSize);
    }
]=] [=[
        prepare (sampleRate, (int) maxBlockSize);
        parameters.announceAll();
    }
]=])
    bzf_wrapper_replace(wrapper "LV2 announce after a program" [=[
            processor->setCurrentProgram (programIndex);
            return LV2_STATE_SUCCESS;
]=] [=[
            processor->setCurrentProgram (programIndex);
            parameters.announceAll();
            return LV2_STATE_SUCCESS;
]=])

    # The state string's byte count, checked before it is allocated.
    bzf_wrapper_replace(wrapper "LV2 state size" [=[
        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());
]=] [=[
        String text (static_cast<const char*> (data), (size_t) size);

        // "<bytes>.<characters>", six bits per character: a count the
        // characters cannot hold is damage.
        const auto dot = text.indexOfChar ('.');
        const auto declared = text.substring (0, jmax (0, dot)).getLargeIntValue();

        if (dot <= 0 || declared < 0 || declared > (int64) (text.length() - dot - 1) * 6 / 8)
            return LV2_STATE_ERR_UNKNOWN;

        MemoryBlock block;
        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.announceAll();
]=])

    # The presets hosts list: the factory presets with their whole state, not
    # the one program (which would be a nameless preset that changes nothing).
    bzf_wrapper_replace(wrapper "LV2 presets" [=[
        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
        {
            os << "<" << getPresetUri (i) << ">\n"
                  "\ta pset:Preset ;\n"
                  "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
                  "\trdfs:label \"" << proc.getProgramName (i) << "\" ;\n"
                  "\tstate:state [ <" << JucePluginLV2UriProgram << "> \"" << i << "\"^^xsd:int ; ] .\n"
                  "\n";
        }
]=] [=[
        for (const auto& preset : ::brantix::factoryPresets())
        {
            os << "<" JucePlugin_LV2URI ":preset-" << preset.key << ">\n"
                  "\ta pset:Preset ;\n"
                  "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
                  "\trdfs:label \"" << preset.name << "\" ;\n"
                  "\tstate:state [ <" << JucePluginLV2UriState << "> \"" << preset.state.toBase64Encoding() << "\" ; ] .\n"
                  "\n";
        }
]=])
    bzf_wrapper_replace(wrapper "LV2 preset source" [=[
#include <fstream>
]=] [=[
#include <fstream>

#include "shell/FactoryPresets.h"
]=])

    bzf_wrapper_write("${out_dir}" juce_LV2_Client.cpp "${wrapper}")
    bzf_wrapper_write("${out_dir}" ${client_file}
        "// The framework's LV2 client, built from the checked copy of its wrapper.\n#include \"juce_LV2_Client.cpp\"\n")
    bzf_wrapper_use(${client_target} ${client_file} "${out_dir}/${client_file}")
endfunction()
