#!/usr/bin/env bash
# Renders the demonstration presets (presets/) through a module with the host
# playing at 120 bpm, and measures its filters with an impulse: a WAV and a
# spectrogram picture per preset and a plot of the magnitude responses.
# Usage: demo.sh <bzf-vsthost> <module.so> [output folder, default out/demo]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="$1"
module="$2"
out="${3:-$root/out/demo}"

# Debian's interpreter, which has the NumPy and Matplotlib that setup.sh installs.
/usr/bin/python3 "$root/demo/render_demos.py" --tool "$tool" --module "$module" --out "$out"
