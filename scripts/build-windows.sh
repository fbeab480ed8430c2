#!/usr/bin/env bash
# Cross-builds the Windows x64 modules (VST2 and VST3) and host tools in
# Release with Debian's mingw-w64. Usage: build-windows.sh [build dir]
# (default: build-win). The modules end up in
# <dir>/BrantixZephrinFilter_artefacts/Release/VST/ and .../VST3/, the tools in
# <dir>/host/, and both modules together in <dir>/windows/, the folder to copy
# onto a Windows machine (the DLL into a VST2 folder, the .vst3 bundle into
# C:\Program Files\Common Files\VST3). BZF_TARGETS (names separated by
# spaces) builds only those targets, as scripts/build.sh does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-win}"

SECONDS=0
deps="$(bash "$root/scripts/mingw-deps.sh")"
echo "Windows libraries (libpng, libjpeg): $deps (${SECONDS} s)"

options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DBZF_MINGW_DEPS="$deps"
         -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=OFF -DBZF_BUILD_BENCH=OFF)
SECONDS=0
mkdir -p "$dir"
bash "$root/scripts/build.sh" "$dir" "${options[@]}"

artefacts="$dir/BrantixZephrinFilter_artefacts/Release"
product="Brantix Zephrin Filter"
rm -rf "$dir/windows"
mkdir -p "$dir/windows"
cp "$artefacts/VST/$product.dll" "$dir/windows/"
cp -R "$artefacts/VST3/$product.vst3" "$dir/windows/"
echo "Windows build: $dir (${SECONDS} s)"
echo "  VST2: $dir/windows/$product.dll"
echo "  VST3: $dir/windows/$product.vst3/Contents/x86_64-win/$product.vst3"
if [ -z "${BZF_TARGETS:-}" ]; then
    echo "  hosts: $dir/host/bzf-vsthost.exe, $dir/host/bzf-vst3host.exe"
fi
