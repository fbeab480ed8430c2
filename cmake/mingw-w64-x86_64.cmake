# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, which
# the framework's std::thread use needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BZF_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BZF_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BZF_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BZF_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw tree and the prefix of the libraries
# built by scripts/mingw-deps.sh (passed as BZF_MINGW_DEPS); only the
# framework's CMake package and its helper tool come from the build machine.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BZF_MINGW_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${BZF_MINGW_TRIPLE} ${BZF_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The framework's CMake package sits under the build machine's multiarch
# directory, which a cross build does not search.
if(NOT JUCE_DIR)
    file(GLOB BZF_HOST_JUCE_DIRS LIST_DIRECTORIES true /usr/lib/*-linux-gnu/cmake/JUCE-*)
    if(BZF_HOST_JUCE_DIRS)
        list(GET BZF_HOST_JUCE_DIRS 0 JUCE_DIR)
    endif()
endif()
