#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: the engine's cost per stereo
# frame at 48 kHz and the real-time factor for each case, then the time to load
# and save a large settings document. Arguments go to both benchmarks, e.g.
# --benchmark_filter=c_ or --benchmark_repetitions=10.
# BZF_BENCH_DIR chooses the build tree (default: build-bench).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${BZF_BENCH_DIR:-$root/build-bench}"

bash "$root/scripts/setup.sh"

options=(-DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=OFF -DBZF_BUILD_BENCH=ON)
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --target engine_bench settings_bench -j "$(nproc)"

# Medians of three runs; the spread shows how busy the machine is.
"$dir/bench/engine_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
exec "$dir/bench/settings_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
