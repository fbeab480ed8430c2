#!/usr/bin/env bash
# Runs the settings fuzzer for a bounded time over a scratch copy of the seeds.
# Usage: run-fuzzer.sh FUZZER WORKDIR SEEDDIR SECONDS
set -euo pipefail
fuzzer=$1 work=$2 seeds=$3 seconds=$4

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"

# A fixed seed makes a finding reproducible from the test log.
"$fuzzer" -seed=1 -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$seeds"
