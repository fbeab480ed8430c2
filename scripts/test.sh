#!/usr/bin/env bash
# The whole test suite: set up, build the Release tree with its tests and the
# sanitizer tree, and run both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

mkdir -p build-tests build-asan
bash scripts/build.sh build-tests -DCMAKE_BUILD_TYPE=Release -DBZF_BUILD_TESTS=ON
(cd build-tests && ctest --output-on-failure -j 2)

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZF_BUILD_TESTS=ON -DBZF_SANITIZE=ON
(cd build-asan && ctest --output-on-failure -j 2 -LE no-sanitizer)
