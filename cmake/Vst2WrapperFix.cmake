# The VST2 module is built from a checked copy of the framework's VST2 wrapper
# (cmake/WrapperCopy.cmake) that answers effGetParameterProperties, which
# JUCE 7.0.5 leaves unanswered: a discrete parameter (a choice, a switch)
# tells hosts its integer range 0 .. steps - 1, so that they can offer and
# automate it in steps.

include(${CMAKE_CURRENT_LIST_DIR}/WrapperCopy.cmake)

function(bzf_fix_vst2_wrapper)
    set(client_target juce_audio_plugin_client_VST)
    if(NOT TARGET ${client_target})
        return()
    endif()
    set(client_file juce_audio_plugin_client_VST2.cpp)
    bzf_wrapper_client_dir(${client_target} ${client_file} client_dir)
    set(out_dir "${CMAKE_BINARY_DIR}/vst2-wrapper")

    file(READ "${client_dir}/VST/juce_VST_Wrapper.cpp" wrapper)
    bzf_wrapper_replace(wrapper "VST2 parameter properties opcode" [=[
            case Vst2::effCanBeAutomated:           return handleIsParameterAutomatable (args);
]=] [=[
            case Vst2::effCanBeAutomated:           return handleIsParameterAutomatable (args);
            case Vst2::effGetParameterProperties:   return handleGetParameterProperties (args);
]=])
    bzf_wrapper_replace(wrapper "VST2 parameter properties" [=[
    pointer_sized_int handleIsParameterAutomatable (VstOpCodeArguments args)
    {
]=] [=[
    // A discrete parameter: its steps as integers 0 .. steps - 1, entry i
    // at the normalised value i / (steps - 1).
    pointer_sized_int handleGetParameterProperties (VstOpCodeArguments args)
    {
        auto* param = juceParameters.getParamForIndex (args.index);
        auto* properties = static_cast<Vst2::VstParameterProperties*> (args.ptr);

        if (param == nullptr || properties == nullptr || ! param->isDiscrete())
            return 0;

        const auto steps = param->getNumSteps();

        if (steps < 2 || steps > 0x7fff)
            return 0;

        zerostruct (*properties);
        param->getName (Vst2::kVstMaxLabelLen - 1).copyToUTF8 (properties->label, Vst2::kVstMaxLabelLen);
        properties->flags = Vst2::kVstParameterUsesIntegerMinMax | Vst2::kVstParameterUsesIntStep
                          | (param->isBoolean() ? Vst2::kVstParameterIsSwitch : 0);
        properties->minInteger = 0;
        properties->maxInteger = steps - 1;
        properties->stepInteger = 1;
        properties->largeStepInteger = 1;
        return 1;
    }

    pointer_sized_int handleIsParameterAutomatable (VstOpCodeArguments args)
    {
]=])

    bzf_wrapper_write("${out_dir}" juce_VST_Wrapper.cpp "${wrapper}")
    bzf_wrapper_write("${out_dir}" ${client_file}
        "// The framework's VST2 client, built from the checked copy of its wrapper.\n#include \"juce_VST_Wrapper.cpp\"\n")
    bzf_wrapper_use(${client_target} ${client_file} "${out_dir}/${client_file}")
    # The copy keeps the wrapper's own relative includes ("../utility/...")
    # working through an include path inside the framework's client folder.
    target_include_directories(${client_target} INTERFACE "${client_dir}/VST")
endfunction()
