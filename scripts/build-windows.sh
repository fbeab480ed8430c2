#!/usr/bin/env bash
# Cross-builds the Windows x64 module and host tool in Release with Debian's
# mingw-w64. Usage: build-windows.sh [build dir] (default: build-win)
# The module ends up in <dir>/BrantixZephrinFilter_artefacts/Release/VST/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-win}"

SECONDS=0
deps="$(bash "$root/scripts/mingw-deps.sh")"
echo "Windows libraries (libpng, libjpeg): $deps (${SECONDS} s)"

options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DBZF_MINGW_DEPS="$deps"
         -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=OFF -DBZF_BUILD_BENCH=OFF)
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
SECONDS=0
mkdir -p "$dir"
bash "$root/scripts/build.sh" "$dir" "${options[@]}"
echo "Windows build: $dir (${SECONDS} s)"
