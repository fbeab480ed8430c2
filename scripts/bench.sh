#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: the engine's cost per stereo
# frame at 48 kHz and the real-time factor for each case, the time to load
# and save a large settings document, the whole processor at each
# oversampling factor, then the VST2 module beside two independent plug-ins
# through the project's host tool (bench-peers.sh).
# Arguments go to both benchmarks, e.g. --benchmark_filter=c_ or
# --benchmark_repetitions=10.
# BZF_BENCH_DIR chooses the build tree (default: build-bench).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${BZF_BENCH_DIR:-$root/build-bench}"

bash "$root/scripts/setup.sh"
# The yardstick plug-ins (ZynDynamicFilter comes with the set-up's packages).
if ! dpkg-query -W -f='${Status}' dpf-plugins-vst 2>/dev/null | grep -q 'install ok installed'; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y --no-install-recommends dpf-plugins-vst
fi

options=(-DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=OFF -DBZF_BUILD_BENCH=ON)
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --target engine_bench settings_bench oversampling_bench bzf_vsthost_tool BrantixZephrinFilter_VST -j "$(nproc)"

# Medians of three runs; the spread shows how busy the machine is.
"$dir/bench/engine_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
"$dir/bench/settings_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
"$dir/bench/oversampling_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
exec bash "$root/scripts/bench-peers.sh" "$dir/host/bzf-vsthost" \
    "$dir/BrantixZephrinFilter_artefacts/Release/VST/Brantix Zephrin Filter.so" 7
