#!/usr/bin/env python3
"""The oversampling's latency in Ardour 7, headless: the VST3 module with a
static lowpass at 1x and at 4x (two .vstpresets that differ only in the
settings' oversampling attribute) plays a recorded test signal. Ardour must
take up the latency the plug-in reports (the VST2 module's initial delay for
the same settings) and compensate it: the 4x capture lines up with the 1x
capture, no whole sample apart, and the pass band keeps its level within
0.1 dB. Exit 77 (skipped) when Ardour is not installed."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np

import ardour_test
from ardour_test import Failure, check

RATE = 48000
FRAMES = ardour_test.FRAMES
# Butterworth, 24 dB/oct at 4 kHz, no resonance; the highpass off.
LOWPASS = {"hp_mode": "0.0000", "lp_mode": "0.3333", "lp_freq": "0.7438", "lp_reso": "0.0000", "filtmode": "0.0000"}
FACTORS = (1, 4)
# The test signal, in timeline positions (test_signal.lua), and the stretch compared.
ONSET, LENGTH = 4800, 48000
COMPARED = (ONSET + 4800, ONSET + LENGTH - 4800)


def preset_label(factor):
    return f"Latency {factor}x"


def settings_state(path, factor):
    attributes = " ".join(f'{k}="{v}"' for k, v in LOWPASS.items()) + f' oversampling="{factor}"'
    text = f'<?xml version="1.0" encoding="UTF-8"?> <settings {attributes}/>'.encode()
    with open(path, "wb") as f:
        f.write(b"VC2!" + struct.pack("<I", len(text)) + text + b"\0")


def vst2_delay(vsthost, vst2, state):
    text = subprocess.run([vsthost, "info", vst2, "--state", state], check=True, capture_output=True,
                          text=True).stdout
    return int(text.split("initial delay:", 1)[1].split()[0])


def read_capture(path):
    samples = np.fromfile(path, dtype="<f4")
    check(samples.size == 2 * FRAMES, f"{path}: {samples.size} samples")
    return samples.reshape(2, FRAMES).astype(np.float64)


def compare(plain, oversampled):
    """Best whole-sample lag, and per pass band: the level difference (dB) and
    the time offset (samples) of the 4x capture against the 1x one."""
    a, b = plain[0][COMPARED[0]:COMPARED[1]], oversampled[0][COMPARED[0]:COMPARED[1]]
    n = 2 * len(a)
    correlation = np.fft.irfft(np.fft.rfft(b, n) * np.conj(np.fft.rfft(a, n)))
    lag = int(np.argmax(correlation))
    lag = lag if lag < len(a) else lag - n
    spectrum_a, spectrum_b = np.fft.rfft(a), np.fft.rfft(b)
    freqs = np.fft.rfftfreq(len(a), 1.0 / RATE)
    bands = []
    for low, high in ((50, 500), (500, 1000), (1000, 2000)):
        band = (freqs >= low) & (freqs < high)
        cross = spectrum_b[band] * np.conj(spectrum_a[band])
        level = 10.0 * np.log10(np.sum(np.abs(spectrum_b[band]) ** 2) / np.sum(np.abs(spectrum_a[band]) ** 2))
        w = 2.0 * np.pi * freqs[band] / RATE
        later = -np.sum(np.angle(cross) * w) / np.sum(w * w)
        bands.append((low, high, level, later))
    return lag, bands


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--module", required=True, help="the VST3 binary inside its bundle")
    ap.add_argument("--vst2", required=True, help="the VST2 module, whose initial delay is the reference")
    ap.add_argument("--vsthost", required=True, help="the bzf-vsthost tool")
    ap.add_argument("--vst3host", required=True, help="the bzf-vst3host tool, which writes .vstpreset files")
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = ap.parse_args()

    if shutil.which("ardour7-lua") is None:
        print("ardour7-lua is not installed: skipped")
        return ardour_test.SKIP
    scratch = tempfile.mkdtemp(prefix="bzf-ardour-latency-")
    try:
        home, out = os.path.join(scratch, "home"), os.path.join(scratch, "out")
        os.makedirs(out)
        ardour_test.prepare_home(home)
        plugin = ardour_test.place_vst3(args.module, home)

        bundle = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(args.module))))
        presets = os.path.join(home, ".vst3", "presets", "Brantix", "Brantix Zephrin Filter")
        os.makedirs(presets)
        delays = {}
        for factor in FACTORS:
            state = os.path.join(scratch, f"{factor}x.bzf")
            settings_state(state, factor)
            delays[factor] = vst2_delay(args.vsthost, args.vst2, state)
            subprocess.run([args.vst3host, "save-state", bundle, "--state", state,
                            "--out", os.path.join(presets, preset_label(factor) + ".vstpreset")],
                           check=True, capture_output=True)
        check(delays[1] == 0 and delays[4] > 0, f"the VST2 module reports {delays}")

        run = subprocess.run(["ardour7-lua", os.path.join(ardour_test.HERE, "latency_session.lua"), out, plugin,
                              *(preset_label(f) for f in FACTORS)],
                             env=dict(os.environ, HOME=home), capture_output=True, text=True, timeout=300)
        check(run.returncode == 0 and os.path.exists(os.path.join(out, "done")),
              f"the Ardour session did not complete (exit {run.returncode}):\n{run.stdout}{run.stderr}")

        held = {row[0]: (int(row[1]), int(row[2])) for row in ardour_test.read_tsv(os.path.join(out, "latency.tsv"))}
        for factor in FACTORS:
            plugin_latency, track_latency = held[preset_label(factor)]
            check(plugin_latency == delays[factor] and track_latency == delays[factor],
                  f"{factor}x: Ardour holds {plugin_latency} samples for the plug-in and {track_latency} for the "
                  f"track; the VST2 module reports {delays[factor]}")
            print(f"VST3 {factor}x: Ardour holds the latency the plug-in reports, {plugin_latency} samples")

        captures = {f: read_capture(os.path.join(out, preset_label(f) + ".f32")) for f in FACTORS}
        check(np.max(np.abs(captures[1][0][COMPARED[0]:COMPARED[1]])) > 0.05, "the 1x capture is silent")
        lag, bands = compare(captures[1], captures[4])
        check(lag == 0, f"the 4x capture is {lag} samples away from the 1x capture: Ardour did not compensate "
                        f"the latency")
        for low, high, level, later in bands:
            print(f"VST3 4x against 1x, {low}-{high} Hz: {level:+.4f} dB, {later:+.3f} samples later")
            check(abs(level) <= 0.1, f"{low}-{high} Hz: the 4x capture is {level:+.3f} dB off the 1x one")
            # The bilinear transform puts the 1x lowpass about a tenth of a
            # sample earlier than the analog filter that 4x comes close to.
            check(abs(later) < 0.2, f"{low}-{high} Hz: the 4x capture is {later:+.3f} samples off the 1x one")
        return 0
    except Failure as e:
        print(f"FAILED (VST3 latency): {e}")
        return 1
    finally:
        if args.keep:
            print(f"scratch folder kept: {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
