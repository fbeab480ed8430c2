#!/usr/bin/env bash
# The whole test suite: set up, build the Release tree with its tests and the
# sanitizer trees, and run them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

# The Windows x64 module and host tool, when the cross compiler is there (the
# set-up installs it): the Release tree then also runs them under Wine against
# its Linux module (tests labelled "windows").
windows=()
if command -v x86_64-w64-mingw32-g++-posix > /dev/null; then
    bash scripts/build-windows.sh "$root/build-win"
    windows=(-DBZF_WINDOWS_BUILD_DIR="$root/build-win")
else
    echo "No mingw-w64 cross compiler: the Windows module is not built or tested"
    windows=(-DBZF_WINDOWS_BUILD_DIR=)
fi

mkdir -p build-tests build-asan
bash scripts/build.sh build-tests -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=ON "${windows[@]}"
(cd build-tests && ctest --output-on-failure -j 2)

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_BUILD_TESTS=ON -DBZF_SANITIZE=ON
(cd build-asan && ctest --output-on-failure -j 2 -LE no-sanitizer)

# The threading stress tests (engine, editor and settings) with ThreadSanitizer: only they
# and the module are built, and only the tests labelled "tsan" run.
mkdir -p build-tsan
cmake -S "$root" -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_TSAN=ON \
    -DBZF_BUILD_FUZZ=OFF -DBZF_BUILD_BENCH=OFF > build-tsan.configure.log 2>&1 \
    || { cat build-tsan.configure.log; exit 1; }
cmake --build build-tsan -j "$(nproc)" --target module_stress_tests editor_stress_tests settings_stress_tests BrantixZephrinFilter_VST
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure -L tsan)
