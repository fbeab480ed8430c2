#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian 12 machine. Safe to re-run.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config git ccache
    # the framework, without its recommendations: those bring a VST2 header set
    # that must never be used by this build
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libasound2-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev zlib1g-dev libpng-dev libjpeg-dev
    fonts-dejavu-core
    # the editor's typeface where "Microsoft Sans Serif" is not installed
    fonts-liberation2
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # independent VST2 plug-ins that prove the host speaks the interface
    lsp-plugins-vst zynaddsubfx-vst
    # real hosts for the VST3 and LV2 modules: Ardour (headless through its Lua
    # session tool) and lilv, the reference LV2 host library and its tools
    ardour lilv-utils liblilv-dev lv2-dev
    # the demonstration renders, their pictures and the tests of the measured
    # filter responses
    python3 python3-numpy python3-matplotlib python3-pil
    # real windows without a display
    xvfb xauth
    # fuzzing and sanitizer runtimes
    clang libclang-rt-14-dev
    # the Windows x64 module: cross compiler, zlib, the tools that fetch and
    # unpack Debian's libpng and libjpeg sources, and Wine to test it
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
