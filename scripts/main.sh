#!/usr/bin/env bash
# The main job: set up, build in Release, install the module where Linux hosts
# look for VST2 plug-ins, render the built-in example through the installed
# module via the VST2 interface, and cross-build the Windows x64 module.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
mkdir -p build
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=OFF

module="build/BrantixZephrinFilter_artefacts/Release/VST/Brantix Zephrin Filter.so"
mkdir -p "$HOME/.vst"
install -m 755 "$module" "$HOME/.vst/Brantix Zephrin Filter.so"
installed="$HOME/.vst/Brantix Zephrin Filter.so"
echo "Installed: $installed"

mkdir -p out
build/host/bzf-vsthost info "$installed" > out/info.txt
head -n 14 out/info.txt
echo "(identity, canDo answers and all parameters: $root/out/info.txt)"
build/host/bzf-vsthost render "$installed" --out out/example.wav --rate 48000 --block 512
echo "Rendered the built-in example through the installed plug-in: $root/out/example.wav"
bash scripts/demo.sh build/host/bzf-vsthost "$installed" "$root/out/demo"

bash scripts/build-windows.sh "$root/build-win"
echo "Windows x64 module: $root/build-win/BrantixZephrinFilter_artefacts/Release/VST/Brantix Zephrin Filter.dll"
