# The VST3 module is built from a checked copy of the framework's VST3 wrapper
# (cmake/WrapperCopy.cmake) that mends two faults of JUCE 7.0.5:
# - It trusts the size written in the "JUCEPrivateData" tail of a state: a
#   damaged project whose state ends with that identifier and a false size
#   makes it read far outside the state and crashes the host. The copy refuses
#   such a state (nothing changes, as for any other state the plug-in cannot
#   read).
# - Its audio path copies each input bus's channel mapping (a small vector) in
#   every process call: an allocation and a deletion on the audio thread. The
#   copy reads the mapping in place.
# It also marks a discrete parameter with more than two steps as a list
# (kIsList), so that hosts offer its entries by name, as the framework's LV2
# description does with scale points.
# And it works around a fault of Ardour 7.3: loading a VST3 preset there holds
# a lock that Ardour's restartComponent takes again, so the wrapper's call to
# restartComponent (kParamValuesChanged) from inside setComponentState blocks
# Ardour's thread for ever. Ardour reads every parameter value back itself
# when setComponentState reports success (kResultOk; the framework reports
# kNotImplemented), so in Ardour the copy reports success and makes no call;
# other hosts get the framework's behaviour.

include(${CMAKE_CURRENT_LIST_DIR}/WrapperCopy.cmake)

function(bzf_fix_vst3_wrapper)
    set(client_target juce_audio_plugin_client_VST3)
    if(NOT TARGET ${client_target})
        return()
    endif()
    set(client_file juce_audio_plugin_client_VST3.cpp)
    bzf_wrapper_client_dir(${client_target} ${client_file} client_dir)
    set(out_dir "${CMAKE_BINARY_DIR}/vst3-wrapper")

    file(READ "${client_dir}/VST3/juce_VST3_Wrapper.cpp" wrapper)
    bzf_wrapper_replace(wrapper "VST3 state tail" [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // The tail follows the state and 8 zero bytes, and ends with
                // its size and the identifier: a larger size is damage.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])
    bzf_wrapper_replace(wrapper "VST3 list" [=[
            if (isBypassParameter)
                info.flags |= Vst::ParameterInfo::kIsBypass;
]=] [=[
            if (isBypassParameter)
                info.flags |= Vst::ParameterInfo::kIsBypass;

            if (param.isDiscrete() && ! param.isBoolean() && info.stepCount > 1)
                info.flags |= Vst::ParameterInfo::kIsList;
]=])
    bzf_wrapper_replace(wrapper "VST3 component state in Ardour" [=[
        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);
]=] [=[
        // Ardour reads the values back itself when this reports success;
        // asked to from inside this call, Ardour 7.3 waits for a lock it holds.
        const auto hostIsArdour = [this]
        {
            VSTComSmartPtr<Vst::IHostApplication> host;
            host.loadFrom (hostContext.get());
            Vst::String128 name;
            return host != nullptr && host->getName (name) == kResultOk
                && toString (name).startsWith ("Ardour");
        }();

        if (hostIsArdour)
            return kResultOk;

        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);
]=])
    bzf_wrapper_replace(wrapper "VST3 common header" [=[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=] [=[
#include "juce_VST3Common.h"
]=])

    get_filename_component(modules_dir "${client_dir}" DIRECTORY)
    file(READ "${modules_dir}/juce_audio_processors/format_types/juce_VST3Common.h" common)
    bzf_wrapper_replace(common "VST3 input mapping" [=[
            const auto mapping = map[busIndex];
]=] [=[
            const auto& mapping = map[busIndex];
]=])

    bzf_wrapper_write("${out_dir}" juce_VST3_Wrapper.cpp "${wrapper}")
    bzf_wrapper_write("${out_dir}" juce_VST3Common.h "${common}")
    bzf_wrapper_write("${out_dir}" ${client_file}
        "// The framework's VST3 client, built from the checked copy of its wrapper.\n#include \"juce_VST3_Wrapper.cpp\"\n")
    bzf_wrapper_use(${client_target} ${client_file} "${out_dir}/${client_file}")
    # The copy keeps the wrapper's own relative includes ("../utility/...")
    # working through an include path inside the framework's client folder.
    target_include_directories(${client_target} INTERFACE "${client_dir}/VST3")
endfunction()
