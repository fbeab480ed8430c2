# The plug-in: a static library of its code (linked directly by the tests) and
# the VST2 module that hosts load.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
# Debian's JUCE uses the system's image and compression libraries but links only
# some of them itself.
if(WIN32)
    # Static archives: Debian's mingw zlib and the libpng and libjpeg built by
    # scripts/mingw-deps.sh (BZF_MINGW_DEPS, searched by the toolchain file).
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    add_library(bzf_image_libs INTERFACE)
    target_link_libraries(bzf_image_libs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    set(BZF_IMAGE_LIBS bzf_image_libs)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(BZF_SYSLIBS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)
    set(BZF_IMAGE_LIBS PkgConfig::BZF_SYSLIBS)
endif()

juce_set_vst2_sdk_path("${BZF_VST2_INTERFACE_DIR}")

# Identities that hosts and saved projects keep: never change them.
set(BZF_LV2_URI "https://brantix.example/plugins/zephrin-filter")

# VST2 and VST3 everywhere; LV2 only where its manifest can be generated, that
# is by running the built library on the build machine (not for Windows).
set(BZF_FORMATS VST VST3)
if(NOT CMAKE_CROSSCOMPILING)
    list(APPEND BZF_FORMATS LV2)
endif()

juce_add_plugin(BrantixZephrinFilter
    PRODUCT_NAME "Brantix Zephrin Filter"
    COMPANY_NAME "Brantix"
    COMPANY_WEBSITE "https://brantix.example"
    # The LV2 description writes this as the maintainer's mailbox IRI.
    COMPANY_EMAIL "mailto:support@brantix.example"
    PLUGIN_MANUFACTURER_CODE Brtx
    PLUGIN_CODE Wax9
    VERSION 1.0.0
    FORMATS ${BZF_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST2_CATEGORY kPlugCategEffect
    VST3_CATEGORIES Fx Filter
    LV2URI "${BZF_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(BrantixZephrinFilter PRIVATE
    parameters/AudioParameterFloatBrantix.cpp
    parameters/ParameterSet.cpp
    parameters/ParameterTable.cpp
    shell/AudioProcessorBrantix.cpp
    shell/HalfBandOversampler.cpp
    shell/MainAudioProcessor.cpp
    shell/ParameterFeed.cpp
    shell/SettingsDocument.cpp
    shell/SettingsReader.cpp
    shell/SettingsWriter.cpp
    shell/XmlReader.cpp
    ui/BrantixLookAndFeel.cpp
    ui/MainAudioProcessorEditor.cpp
    ui/ParameterSlider.cpp)

# The editor's columns.
target_sources(BrantixZephrinFilter PRIVATE
    ui/ColumnPanel.cpp
    ui/FilterColumn.cpp
    ui/FrequencerColumn.cpp
    ui/LfoColumn.cpp
    ui/StepsColumn.cpp)

# The factory presets: the settings documents in presets/, built into the module.
file(GLOB BZF_FACTORY_PRESET_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/presets/*.bzf")
juce_add_binary_data(bzf_factory_presets
    HEADER_NAME FactoryPresetData.h
    NAMESPACE FactoryPresetData
    SOURCES ${BZF_FACTORY_PRESET_FILES})
set_target_properties(bzf_factory_presets PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_sources(BrantixZephrinFilter PRIVATE shell/FactoryPresets.cpp shell/PresetLibrary.cpp ui/PresetBar.cpp)
target_link_libraries(BrantixZephrinFilter PRIVATE bzf_factory_presets)

# Typed text to values, and the editor's zoom.
target_sources(BrantixZephrinFilter PRIVATE
    parameters/ValueFromText.cpp)

target_include_directories(BrantixZephrinFilter PUBLIC
    "${CMAKE_CURRENT_SOURCE_DIR}")

# The framework's common settings come with bzf_framework (cmake/Framework.cmake).
target_compile_definitions(BrantixZephrinFilter PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0
    # The framework's own checks define the LV2 URI as the product name before
    # the generated header is read; the manifest must name the real URI.
    JucePlugin_LV2URI="${BZF_LV2_URI}"
    # Hosts see the version code 0x00010000 itself, not a decimal re-encoding.
    JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY=1)

include(${CMAKE_CURRENT_LIST_DIR}/Framework.cmake)
bzf_add_framework_library(BrantixZephrinFilter)
target_link_libraries(bzf_framework PUBLIC ${BZF_IMAGE_LIBS})

target_link_libraries(BrantixZephrinFilter
    PRIVATE
        juce::juce_audio_processors
    PUBLIC
        bzf_framework
        bzf_engine
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Tests and scripts find the module through $<TARGET_FILE:BrantixZephrinFilter_VST>.

if(WIN32)
    # Hosts load the DLL with nothing beside it: the C and C++ runtimes go
    # inside. PUBLIC, so the module target links the same way.
    target_link_options(BrantixZephrinFilter PUBLIC -static -static-libgcc -static-libstdc++)
endif()

# GCC 12 reports false dangling-pointer warnings inside the framework's listener lists.
target_compile_options(BrantixZephrinFilter PRIVATE -Wno-dangling-pointer)

include(${CMAKE_CURRENT_LIST_DIR}/Vst3WrapperFix.cmake)
bzf_fix_vst3_wrapper()
include(${CMAKE_CURRENT_LIST_DIR}/Lv2WrapperFix.cmake)
bzf_fix_lv2_wrapper()
include(${CMAKE_CURRENT_LIST_DIR}/Vst2WrapperFix.cmake)
bzf_fix_vst2_wrapper()

# Hosts list the module by its file name.
set_target_properties(BrantixZephrinFilter_VST PROPERTIES PREFIX "")

if(TARGET BrantixZephrinFilter_LV2)
    # The manifest names the library by its file name; LV2 hosts refuse a
    # space in it (an invalid IRI character).
    set_target_properties(BrantixZephrinFilter_LV2 PROPERTIES OUTPUT_NAME BrantixZephrinFilter)
endif()

# Test and tool targets use the plug-in's code and headers without compiling
# the framework's modules a second time.
function(bzf_use_plugin_code target)
    target_link_libraries(${target} PRIVATE BrantixZephrinFilter)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:BrantixZephrinFilter,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:BrantixZephrinFilter,COMPILE_DEFINITIONS>)
endfunction()
