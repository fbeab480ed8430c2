# Checked copies of the framework's plug-in wrappers (JUCE 7.0.5). A format's
# module is built from a copy of the framework's client source in which known
# faults are mended by exact text replacements; configuring fails when a text
# is not found, so a different framework version cannot be mended silently.

# Replaces the one occurrence of <unchecked> with <checked> in the variable named <text_var>.
function(bzf_wrapper_replace text_var what unchecked checked)
    string(FIND "${${text_var}}" "${unchecked}" at)
    string(FIND "${${text_var}}" "${unchecked}" last REVERSE)
    if(at EQUAL -1 OR NOT at EQUAL last)
        message(FATAL_ERROR "Wrapper copy (${what}): the framework's source is not the JUCE 7.0.5 version this was written for")
    endif()
    string(REPLACE "${unchecked}" "${checked}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

# Writes <text> as <name> into <out_dir>, only when it differs, so that
# configuring again rebuilds nothing.
function(bzf_wrapper_write out_dir name text)
    file(WRITE "${out_dir}/${name}.new" "${text}")
    file(COPY_FILE "${out_dir}/${name}.new" "${out_dir}/${name}" ONLY_IF_DIFFERENT)
    file(REMOVE "${out_dir}/${name}.new")
endfunction()

# The folder of the framework's client source <client_file> of <client_target>.
function(bzf_wrapper_client_dir client_target client_file out_var)
    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/${client_file}$")
    list(LENGTH sources count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "Wrapper copy: the framework's ${client_file} was not found")
    endif()
    get_filename_component(client_dir "${sources}" DIRECTORY)
    set(${out_var} "${client_dir}" PARENT_SCOPE)
endfunction()

# Makes <client_target> compile <replacement> instead of the framework's <client_file>.
function(bzf_wrapper_use client_target client_file replacement)
    get_target_property(all_sources ${client_target} INTERFACE_SOURCES)
    list(TRANSFORM all_sources REPLACE ".*/${client_file}$" "${replacement}")
    set_target_properties(${client_target} PROPERTIES INTERFACE_SOURCES "${all_sources}")
endfunction()
