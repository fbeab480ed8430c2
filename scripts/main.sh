#!/usr/bin/env bash
# The main job: set up, build in Release, install the VST2, VST3 and LV2 modules
# where Linux hosts look for them, render the built-in example through the installed
# module via the VST2 interface with the demonstration presets, and cross-build
# the Windows x64 modules. Ends with the wall time of each phase.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/phases.sh

phase "set-up" bash scripts/setup.sh
mkdir -p build
# The three modules, the VST2 host tool that renders through them and the
# VST3 one that writes the factory presets as VST3 hosts keep them; the LV2
# tool is for the tests.
BZF_TARGETS="BrantixZephrinFilter_VST BrantixZephrinFilter_VST3 BrantixZephrinFilter_LV2 bzf_vsthost_tool bzf_vst3host_tool" \
    phase "build: Release (build)" bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=OFF
install_and_render() {
    # Where Linux hosts look: ~/.vst (VST2), ~/.vst3 and ~/.lv2 (bundles, replaced whole).
    artefacts="build/BrantixZephrinFilter_artefacts/Release"
    installed="$HOME/.vst/Brantix Zephrin Filter.so"
    installed_vst3="$HOME/.vst3/Brantix Zephrin Filter.vst3"
    installed_lv2="$HOME/.lv2/Brantix Zephrin Filter.lv2"
    mkdir -p "$HOME/.vst" "$HOME/.vst3" "$HOME/.lv2"
    install -m 755 "$artefacts/VST/Brantix Zephrin Filter.so" "$installed"
    rm -rf "$installed_vst3" "$installed_lv2"
    cp -R "$artefacts/VST3/Brantix Zephrin Filter.vst3" "$installed_vst3"
    cp -R "$artefacts/LV2/Brantix Zephrin Filter.lv2" "$installed_lv2"
    echo "Installed:"
    echo "  VST2  $installed"
    echo "  VST3  $installed_vst3"
    echo "  LV2   $installed_lv2 ($(LV2_PATH="$HOME/.lv2" lv2ls | grep brantix.example))"

    # The factory presets for VST3 hosts (LV2 hosts find them in the bundle;
    # every format's editor lists them too).
    presets_vst3="$HOME/.vst3/presets/Brantix/Brantix Zephrin Filter"
    rm -rf "$presets_vst3"
    mkdir -p "$presets_vst3"
    for preset in presets/*.bzf; do
        name="$(grep -ao ' preset="[^"]*"' "$preset" | sed 's/^ preset="//; s/"$//')"
        build/host/bzf-vst3host save-state "$installed_vst3" --state "$preset" --out "$presets_vst3/$name.vstpreset"
    done
    echo "  VST3 presets  $presets_vst3 ($(ls "$presets_vst3" | wc -l) files)"

    mkdir -p out
    build/host/bzf-vsthost info "$installed" > out/info.txt
    head -n 14 out/info.txt
    echo "(identity, canDo answers and all parameters: $root/out/info.txt)"
    build/host/bzf-vsthost render "$installed" --out out/example.wav --rate 48000 --block 512
    echo "Rendered the built-in example through the installed plug-in: $root/out/example.wav"
    bash scripts/demo.sh build/host/bzf-vsthost "$installed" "$root/out/demo"
}
phase "install and render" install_and_render

# The modules only: the Windows host tools are for the tests.
BZF_TARGETS="BrantixZephrinFilter_VST BrantixZephrinFilter_VST3" \
    phase "build: Windows (build-win)" bash scripts/build-windows.sh "$root/build-win"
echo "Windows x64 modules (VST2 DLL and VST3 bundle, to copy to a Windows machine): $root/build-win/windows/"
