#!/usr/bin/env bash
# Fails if any object of the build depends on a VST2 header outside the
# project's own interface layer (such as a system-wide copy under
# /usr/include/pluginterfaces), and makes sure the layer really is the one used.
# Usage: check-interface-headers.sh <build dir> <project's interface dir>
set -euo pipefail
build="$1"
ours="$2"

deps="$(ninja -C "$build" -t deps)"
if [ -z "$deps" ]; then
    echo "no dependency information in $build (is it a Ninja build that has been built?)"
    exit 1
fi

foreign="$(printf '%s\n' "$deps" | grep -E '^\s+/usr/(local/)?include/pluginterfaces/' | sort -u || true)"
if [ -n "$foreign" ]; then
    echo "objects depend on a foreign VST2 interface:"
    printf '%s\n' "$foreign"
    exit 1
fi

for header in aeffect.h aeffectx.h; do
    if ! grep -qF "$ours/pluginterfaces/vst2.x/$header" <<< "$deps"; then
        echo "no object uses $ours/pluginterfaces/vst2.x/$header: the plug-in wrapper did not see our layer"
        exit 1
    fi
done
echo "all VST2 interface headers come from $ours"
