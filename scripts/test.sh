#!/usr/bin/env bash
# The whole test suite: set up, build the Windows tree, the Release tree with
# its tests and the sanitizer trees, and run them. Ends with the wall time of
# each phase.
#
# Two cores are kept busy: work that cannot use both (the Windows tree beside
# the Release tree; tests that mostly wait beside the next tree's compilation)
# runs in the background while the other, niced, takes what it leaves. A
# phase in the background prints its output when it is joined.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/phases.sh

phase "set-up" bash scripts/setup.sh
mkdir -p build-tests build-asan build-tsan

# The Windows x64 module and host tools, when the cross compiler is there (the
# set-up installs it): the Release tree then also runs them under Wine against
# its Linux module (tests labelled "windows").
windows=()
windows_building=0
if command -v x86_64-w64-mingw32-g++-posix > /dev/null; then
    phase_start "build: Windows (build-win)" nice -n 15 bash scripts/build-windows.sh "$root/build-win"
    windows=(-DBZF_WINDOWS_BUILD_DIR="$root/build-win")
    windows_building=1
else
    echo "No mingw-w64 cross compiler: the Windows module is not built or tested"
    windows=(-DBZF_WINDOWS_BUILD_DIR=)
fi

phase "build: Release (build-tests)" \
    bash scripts/build.sh build-tests -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=ON "${windows[@]}"

# Tests that mostly wait: Wine, Ardour playing in real time, windows on virtual
# displays, the fuzzer's fixed minute. They run beside the next tree's
# compilation, which yields the processors to them (nice), so they get the
# time they would get alone.
waiting="windows|ardour|window|fuzz"
phase "tests: Release" ctest --test-dir build-tests --output-on-failure -j 2 -LE "$waiting"
if [ "$windows_building" -eq 1 ]; then
    phase_join "build: Windows (build-win)"
fi
phase_start "tests: Release, $waiting" ctest --test-dir build-tests --output-on-failure -L "$waiting"

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer.
phase "build: AddressSanitizer (build-asan)" \
    nice -n 15 bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_BUILD_TESTS=ON -DBZF_SANITIZE=ON
phase_join "tests: Release, $waiting"
phase "tests: AddressSanitizer" ctest --test-dir build-asan --output-on-failure -j 2 -LE "no-sanitizer|window"
phase_start "tests: AddressSanitizer, window" ctest --test-dir build-asan --output-on-failure -L window

# The threading stress tests (engine, editor and settings) with ThreadSanitizer: only they
# and the module are built, and only the tests labelled "tsan" run.
BZF_TARGETS="module_stress_tests editor_stress_tests settings_stress_tests BrantixZephrinFilter_VST" \
    phase "build: ThreadSanitizer (build-tsan)" \
    nice -n 15 bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_TSAN=ON -DBZF_BUILD_FUZZ=OFF
phase_join "tests: AddressSanitizer, window"
TSAN_OPTIONS="halt_on_error=1" phase "tests: ThreadSanitizer" ctest --test-dir build-tsan --output-on-failure -L tsan
