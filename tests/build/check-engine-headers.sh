#!/usr/bin/env bash
# Fails if any object of the engine library includes a framework header: the
# engine is plain C++, built and tested without the framework.
# Usage: check-engine-headers.sh <build dir>
set -euo pipefail
build="$1"

deps="$(ninja -C "$build" -t deps)"
if [ -z "$deps" ]; then
    echo "no dependency information in $build (is it a Ninja build that has been built?)"
    exit 1
fi

# Blocks of "object: #deps ..." followed by indented headers; keep the
# engine library's objects.
report="$(awk '
    /^[^ \t]/ { engine = ($1 ~ /bzf_engine\.dir\//); if (engine) objects++; next }
    engine && /juce_/ { print "  " $1 }
    END { if (objects == 0) print "NO-OBJECTS" }' <<< "$deps")"

if [ "$report" = "NO-OBJECTS" ]; then
    echo "no object of the engine library in $build: build bzf_engine first"
    exit 1
fi
if [ -n "$report" ]; then
    echo "engine objects include framework headers:"
    printf '%s\n' "$report"
    exit 1
fi
echo "no engine object includes a framework header"
