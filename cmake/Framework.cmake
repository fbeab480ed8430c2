# The framework's modules as one static library per tree, compiled once and
# shared by the plug-in's formats, its tests and the host tools.
#
# The framework's CMake makes every module an interface library that carries
# its sources, so each target that links one compiles the module again. Here
# the sources of the modules below move into bzf_framework; the module
# targets keep only their include paths, definitions and system libraries.
# juce_audio_processors is left as it is: the plug-in compiles it with its own
# definitions and the VST3 host tool with plug-in hosting switched on.
#
# bzf_framework is compiled with the plug-in's definitions (the plug-in's
# modules are the same objects as when the plug-in compiled them itself);
# consumers see only the definitions every user of the framework in this
# project shares.

set(BZF_FRAMEWORK_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_formats juce_dsp)

# Settings that every target using the framework agrees on (they change
# declarations in its headers, so they must be the same everywhere).
set(BZF_FRAMEWORK_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

function(bzf_add_framework_library plugin_target)
    add_library(bzf_framework STATIC)
    foreach(module IN LISTS BZF_FRAMEWORK_MODULES)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        if(sources)
            target_sources(bzf_framework PRIVATE ${sources})
            set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "")
        endif()
        target_link_libraries(bzf_framework PUBLIC juce::${module})
    endforeach()

    target_compile_definitions(bzf_framework PUBLIC ${BZF_FRAMEWORK_DEFINITIONS})
    # The plug-in's own definitions (its name, formats and identity), as the
    # plug-in's shared code has them so far.
    get_target_property(plugin_definitions ${plugin_target} COMPILE_DEFINITIONS)
    list(FILTER plugin_definitions INCLUDE REGEX "^(JucePlugin_|JUCE_SHARED_CODE|JUCE_STANDALONE_APPLICATION)")
    target_compile_definitions(bzf_framework PRIVATE ${plugin_definitions})
    target_link_libraries(bzf_framework PRIVATE juce::juce_recommended_config_flags)

    # As the plug-in's shared code: the module exports only its entry points.
    set_target_properties(bzf_framework PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)

    # GCC 12 reports false dangling-pointer warnings inside the framework's listener lists.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(bzf_framework PRIVATE -Wno-dangling-pointer)
    endif()
    if(MINGW)
        target_compile_options(bzf_framework PRIVATE -Wa,-mbig-obj)
    endif()
endfunction()
