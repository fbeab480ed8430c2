#!/usr/bin/env bash
# The whole test suite: set up, build the Windows tree, the Release tree with
# its tests and the sanitizer trees, and run them. Ends with the wall time of
# each phase.
#
# A phase in the background prints its output when it is joined.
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
if command -v x86_64-w64-mingw32-g++-posix > /dev/null; then
    phase "build: Windows (build-win)" bash scripts/build-windows.sh "$root/build-win"
    windows=(-DBZF_WINDOWS_BUILD_DIR="$root/build-win")
else
    echo "No mingw-w64 cross compiler: the Windows module is not built or tested"
    windows=(-DBZF_WINDOWS_BUILD_DIR=)
fi

# Each test program runs whole, in one process: every case still runs, and
# the start-ups they would pay one by one go to the next tree's compiler.
phase "build: Release (build-tests)" \
    bash scripts/build.sh build-tests -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=ON -DBZF_TESTS_PER_CASE=OFF \
    "${windows[@]}"

# The Release tree's tests run in the background beside the next tree's
# compilation, which, niced, takes only what the tests leave: they get the processors as
# if alone, and the time they spend waiting (Wine, Ardour playing in real
# time, windows on virtual displays, the fuzzer's fixed minute, starting
# processes) goes to the compiler. A run that finds no tests fails.
tests=(ctest --output-on-failure --no-tests=error)
phase_start "tests: Release" "${tests[@]}" --test-dir build-tests -j 2

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer.
phase "build: AddressSanitizer (build-asan)" \
    nice -n 15 bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_BUILD_TESTS=ON -DBZF_SANITIZE=ON
phase_join "tests: Release"
# Nothing waits here: the sanitizer tests keep both processors busy, so the
# next tree compiles after them.
phase "tests: AddressSanitizer" "${tests[@]}" --test-dir build-asan -j 2 -LE no-sanitizer

# The threading stress tests (engine, editor and settings) with ThreadSanitizer: only they
# and the module are built, and only the tests labelled "tsan" run.
BZF_TARGETS="module_stress_tests editor_stress_tests settings_stress_tests BrantixZephrinFilter_VST" \
    phase "build: ThreadSanitizer (build-tsan)" \
    bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_TSAN=ON -DBZF_BUILD_FUZZ=OFF
TSAN_OPTIONS="halt_on_error=1" phase "tests: ThreadSanitizer" "${tests[@]}" --test-dir build-tsan -L tsan
