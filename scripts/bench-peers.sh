#!/usr/bin/env bash
# The plug-in beside two independent plug-ins from Debian, through the
# project's VST2 host tool, on the same input (its built-in test signal) at
# 48 kHz in 256-frame blocks, in turns: A B A B ... so that the ratios are
# taken in the same minute. Prints each run's processing time and the
# medians' ratios:
#   at defaults:           Brantix Zephrin Filter / 3 Band EQ (dpf-plugins-vst)
#   everything modulating: Brantix Zephrin Filter / ZynDynamicFilter with its LFO
# Usage: bench-peers.sh <bzf-vsthost> <VST2 module> [rounds]
set -euo pipefail
host="$1"
module="$2"
rounds="${3:-5}"
eq=/usr/lib/vst/3BandEQ-vst.so
zyn=/usr/lib/vst/ZynDynamicFilter.so
for peer in "$eq" "$zyn"; do
    [ -f "$peer" ] || { echo "missing $peer (packages dpf-plugins-vst, zynaddsubfx-vst)"; exit 1; }
done

out="$(mktemp --suffix=.wav)"
trap 'rm -f "$out"' EXIT

# Seconds of processing time of one render.
render() {
    "$host" render "$1" --out "$out" --rate 48000 --block 256 --seconds 120 --no-progress "${@:2}" \
        | sed -n 's/^processing time \([0-9.]*\) s.*/\1/p'
}

# Everything the plug-in modulates by itself: both sides at 48 dB/oct with
# resonance, six LFOs of different shapes and rates on all four targets and
# in the ring, all ten steps away from neutral, the host playing.
modulating=(--play 120 --set hp_mode=0.4444 --set lp_mode=0.4444 --set hp_freq=0.3 --set lp_freq=0.7
            --set hp_reso=0.6 --set lp_reso=0.6)
for k in 0 1 2 3 4 5; do
    n=$((k + 1)); m=$(( (k + 1) % 6 + 1 ))
    modulating+=(--set "lfo${n}_speed=0.$((2 + k))" --set "lfo${n}_shape=$(awk "BEGIN { print $k / 29 }")"
                 --set "lfo${n}_curve=0.$((30 + 8 * k))" --set "lfo${n}T_hpf=0.$((55 + 2 * k))"
                 --set "lfo${n}T_lpf=0.$((45 - 2 * k))" --set "lfo${n}T_hpr=0.$((56 + k))"
                 --set "lfo${n}T_lpr=0.$((44 - k))" --set "lfo${n}T_lfo${m}=0.$((53 + k))")
done
for j in 1 2 3 4 5 6 7 8 9 10; do
    modulating+=(--set "seq${j}_hpf=$([ $((j % 2)) = 1 ] && echo 0.7 || echo 0.35)"
                 --set "seq${j}_lpf=$([ $((j % 2)) = 1 ] && echo 0.3 || echo 0.62)")
done
# ZynDynamicFilter's LFO swept over its filter at full depth.
zynLfo=(--set "LFO Depth=1" --set "LFO Frequency=0.63")

ours_idle=(); eq_idle=(); ours_mod=(); zyn_mod=()
for ((r = 1; r <= rounds; ++r)); do
    ours_idle+=("$(render "$module")")
    eq_idle+=("$(render "$eq")")
    ours_mod+=("$(render "$module" "${modulating[@]}")")
    zyn_mod+=("$(render "$zyn" "${zynLfo[@]}")")
    echo "round $r: defaults ${ours_idle[-1]} s vs 3 Band EQ ${eq_idle[-1]} s; modulating ${ours_mod[-1]} s vs ZynDynamicFilter ${zyn_mod[-1]} s"
done

python3 - "${ours_idle[*]}" "${eq_idle[*]}" "${ours_mod[*]}" "${zyn_mod[*]}" <<'PY'
import statistics, sys
a, b, c, d = ([float(x) for x in s.split()] for s in sys.argv[1:])
pairs = lambda x, y: statistics.median([p / q for p, q in zip(x, y)])
print(f"at defaults:           {pairs(a, b):.2f} x 3 Band EQ (median of the round ratios)")
print(f"everything modulating: {pairs(c, d):.2f} x ZynDynamicFilter with its LFO")
PY
