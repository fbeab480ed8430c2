# The framework's VST3 wrapper (JUCE 7.0.5) trusts the size written in the
# "JUCEPrivateData" tail of a state: a damaged project whose state ends with
# that identifier and a false size makes it read far outside the state and
# crashes the host. The VST3 module is built from a copy of the wrapper that
# refuses such a state (nothing changes, as for any other state the plug-in
# cannot read). The copy is made at configure time from the installed
# framework, and configuring fails if the wrapper is not the one this was
# written for.

function(bzf_fix_vst3_wrapper)
    set(client_target juce_audio_plugin_client_VST3)
    if(NOT TARGET ${client_target})
        return()
    endif()

    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH sources count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "VST3 wrapper fix: the framework's VST3 client source was not found")
    endif()
    get_filename_component(client_dir "${sources}" DIRECTORY)

    file(READ "${client_dir}/VST3/juce_VST3_Wrapper.cpp" wrapper)
    set(unchecked [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])
    set(checked [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // The tail follows the state and 8 zero bytes, and ends with
                // its size and the identifier: a larger size is damage.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])
    string(FIND "${wrapper}" "${unchecked}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "VST3 wrapper fix: juce_VST3_Wrapper.cpp is not the JUCE 7.0.5 version it was written for")
    endif()
    string(REPLACE "${unchecked}" "${checked}" wrapper "${wrapper}")

    # The copy keeps the wrapper's own relative includes ("../utility/...")
    # working through an include path inside the framework's client folder.
    # Written only when they differ, so that configuring again rebuilds nothing.
    set(out_dir "${CMAKE_BINARY_DIR}/vst3-wrapper")
    file(WRITE "${out_dir}/juce_VST3_Wrapper.cpp.new" "${wrapper}")
    file(WRITE "${out_dir}/juce_audio_plugin_client_VST3.cpp.new"
        "// The framework's VST3 client, built from the checked copy of its wrapper.\n#include \"juce_VST3_Wrapper.cpp\"\n")
    foreach(name juce_VST3_Wrapper.cpp juce_audio_plugin_client_VST3.cpp)
        file(COPY_FILE "${out_dir}/${name}.new" "${out_dir}/${name}" ONLY_IF_DIFFERENT)
        file(REMOVE "${out_dir}/${name}.new")
    endforeach()

    get_target_property(all_sources ${client_target} INTERFACE_SOURCES)
    list(TRANSFORM all_sources REPLACE ".*/juce_audio_plugin_client_VST3\\.cpp$" "${out_dir}/juce_audio_plugin_client_VST3.cpp")
    set_target_properties(${client_target} PROPERTIES INTERFACE_SOURCES "${all_sources}")
    target_include_directories(${client_target} INTERFACE "${client_dir}/VST3")
endfunction()
