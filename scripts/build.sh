#!/usr/bin/env bash
# Configures and builds one tree. Usage: build.sh <build dir> [cmake options...]
# BZF_TARGETS (names separated by spaces) builds only those targets.
# Compiles through ccache when it is installed (the set-up installs it); its
# cache lives in the user's cache folder, so later runs on the machine reuse it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # The compiler's own dependency list names the headers: a miss costs no
    # extra preprocessor run.
    export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
fi
cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
targets=()
for target in ${BZF_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
