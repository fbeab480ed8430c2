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

# Ninja may record paths relative to the build tree (compiler caches do that),
# so compare resolved paths.
headers="$( (grep -E 'pluginterfaces/vst2\.x/' <<< "$deps" || true) | sed 's/^[[:space:]]*//' | sort -u)"
if [ -z "$headers" ]; then
    echo "no object of $build includes a VST2 interface header: the plug-in wrapper was not built from our layer"
    exit 1
fi
resolved="$(cd "$build" && while read -r h; do realpath -m "$h"; done <<< "$headers" | sort -u)"
ours="$(realpath -m "$ours")"

foreign="$(grep -v -F "$ours/pluginterfaces/vst2.x/" <<< "$resolved" || true)"
if [ -n "$foreign" ]; then
    echo "objects depend on a foreign VST2 interface:"
    printf '%s\n' "$foreign"
    exit 1
fi

for header in aeffect.h aeffectx.h; do
    if ! grep -qxF "$ours/pluginterfaces/vst2.x/$header" <<< "$resolved"; then
        echo "no object uses $ours/pluginterfaces/vst2.x/$header: the plug-in wrapper did not see our layer"
        exit 1
    fi
done
echo "all VST2 interface headers come from $ours"
