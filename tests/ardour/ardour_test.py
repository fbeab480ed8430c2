#!/usr/bin/env python3
"""The VST3 or LV2 module in Ardour 7, headless (ardour7-lua, Dummy backend).

Ardour must find and load the module, show the plug-in's parameters with the
VST2 module's names, order and defaults, take a few settings, and play the
test signal through it as the VST2 module renders it with the same settings.
Exit 77 (skipped) when Ardour is not installed."""

import argparse
import array
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import math
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import reference
import testsignal

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIBS = "/usr/lib/ardour7"
SKIP = 77
FRAMES = 72000  # capture_tap.lua

# A few settings with audible effects, by parameter ID (normalised values).
SETTINGS = {
    "lp_freq": 0.6,       # about 1.1 kHz
    "lp_reso": 0.6,
    "lp_mode": 3 / 9,     # 24 dB/oct
    "hp_freq": 0.3,       # about 74 Hz
    "hp_reso": 0.7,
}

# The engine glides these four toward their values and stops within these
# distances of them (engine/ProcessingDriver.cpp); where inside that band an
# instance sits depends on what it played before, which the host decides.
GLIDES = {"hp_freq": 0.0002, "lp_freq": 0.0002, "hp_reso": 0.0003, "lp_reso": 0.0003}


# An LFO sweeping the lowpass over the test signal: the plug-in must move in
# Ardour as the VST2 module moves when a host plays from the song's start.
MODULATION = {
    "lp_mode": 3 / 9,     # 24 dB/oct
    "lp_freq": 0.5,
    "lfo1T_lpf": 1.0,     # the LFO's full depth on the lowpass cutoff
    "lfo1_speed": 0.7,    # about 2.5 Hz
}
TEMPO = 120               # a new session's tempo
# From here on the instance inside Ardour (which ran before the transport
# started) and a fresh one have glided to the same cutoffs.
SETTLED = 14400


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def max_diff(a, b):
    return max(max(abs(x - y) for x, y in zip(ca, cb)) for ca, cb in zip(a, b))


def first_sound(chans):
    return min(next((i for i, v in enumerate(ch) if v != 0.0), len(ch)) for ch in chans)


# --- Ardour -----------------------------------------------------------------------

def prepare_home(home):
    config = os.path.join(home, ".config", "ardour7")
    os.makedirs(os.path.join(config, "scripts"))
    shutil.copy(os.path.join(HERE, "test_signal.lua"), os.path.join(config, "scripts", "bzf_test_signal.lua"))
    shutil.copy(os.path.join(HERE, "capture_tap.lua"), os.path.join(config, "scripts", "bzf_capture_tap.lua"))


def place_vst3(module, home):
    """Links the bundle into $HOME/.vst3 and runs Ardour's scanner on it;
    returns the name Ardour lists the plug-in by."""
    bundle = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(module))))
    check(bundle.endswith(".vst3"), f"{module} is not inside a .vst3 bundle")
    link = os.path.join(home, ".vst3", os.path.basename(bundle))
    os.makedirs(os.path.dirname(link))
    os.symlink(bundle, link)
    env = dict(os.environ, HOME=home, LD_LIBRARY_PATH=ARDOUR_LIBS)
    scan = subprocess.run([os.path.join(ARDOUR_LIBS, "ardour-vst3-scanner"), "-v", link],
                          env=env, capture_output=True, text=True, timeout=120)
    check(scan.returncode == 0 and "Found Plugin:" in scan.stdout + scan.stderr,
          f"ardour-vst3-scanner did not accept the bundle:\n{scan.stdout}{scan.stderr}")
    cache = os.path.join(home, ".cache", "ardour7", "vst")
    entries = [f for f in os.listdir(cache) if f.endswith(".v3i")] if os.path.isdir(cache) else []
    check(len(entries) == 1, f"the scanner left {len(entries)} cache entries")
    with open(os.path.join(cache, entries[0])) as f:
        info = f.read()
    for attribute in ('n_inputs="2"', 'n_outputs="2"'):
        check(attribute in info, f"scanner cache lacks {attribute}:\n{info}")
    return info.split(' name="', 1)[1].split('"', 1)[0]


def place_lv2(module, scratch):
    """A search path holding only this bundle; returns the LV2_PATH."""
    bundle = os.path.dirname(os.path.abspath(module))
    check(bundle.endswith(".lv2"), f"{module} is not inside a .lv2 bundle")
    path = os.path.join(scratch, "lv2")
    os.makedirs(path)
    os.symlink(bundle, os.path.join(path, os.path.basename(bundle)))
    return path


def run_session(fmt, plugin, settings, home, out, lv2_path):
    env = dict(os.environ, HOME=home)
    if lv2_path:
        env["LV2_PATH"] = lv2_path
    cmd = ["ardour7-lua", os.path.join(HERE, "host_session.lua"), out, fmt, plugin]
    cmd += [f"{name}={value!r}" for name, value in settings]
    started = time.monotonic()
    run = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=300)
    seconds = time.monotonic() - started
    check(run.returncode == 0 and os.path.exists(os.path.join(out, "done")),
          f"the Ardour session did not complete (exit {run.returncode}):\n{run.stdout}{run.stderr}")
    return seconds


def preset_files(folder):
    return sorted(glob.glob(os.path.join(folder, "*.bzf")))


def preset_name(path):
    """A factory preset's name: its file's name in title case."""
    return os.path.basename(path)[:-len(".bzf")].replace("-", " ").title()


def place_vst3_presets(vst3host, bundle, folder, home):
    """A .vstpreset for each factory preset where VST3 hosts look for them,
    written as scripts/main.sh writes them."""
    target = os.path.join(home, ".vst3", "presets", "Brantix", "Brantix Zephrin Filter")
    os.makedirs(target)
    for path in preset_files(folder):
        name = preset_name(path)
        run = subprocess.run([vst3host, "save-state", bundle, "--state", path,
                              "--out", os.path.join(target, name + ".vstpreset")],
                             capture_output=True, text=True, timeout=60)
        check(run.returncode == 0, f"bzf-vst3host cannot write the preset {name}: {run.stderr}")


def run_preset_session(fmt, plugin, home, out, lv2_path):
    env = dict(os.environ, HOME=home)
    if lv2_path:
        env["LV2_PATH"] = lv2_path
    run = subprocess.run(["ardour7-lua", os.path.join(HERE, "preset_session.lua"), out, fmt, plugin],
                         env=env, capture_output=True, text=True, timeout=300)
    check(run.returncode == 0 and os.path.exists(os.path.join(out, "done")),
          f"the Ardour preset session did not complete (exit {run.returncode}):\n{run.stdout}{run.stderr}")


def read_capture(path):
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    check(len(samples) == 2 * FRAMES, f"{path}: {len(samples)} samples")
    if sys.byteorder != "little":
        samples.byteswap()
    return [samples[:FRAMES].tolist(), samples[FRAMES:].tolist()]


def read_tsv(path):
    with open(path) as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


# --- checks -----------------------------------------------------------------------

def check_parameters(fmt, rows, vst2, lv2_uri):
    """Ardour's view of the plug-in against the VST2 module's parameter list;
    returns a description of whatever else Ardour shows."""
    if fmt == "VST3":
        # VST3 parameters are controls, in the plug-in's order.
        shown = [r for r in rows if r[0] == "control"]
        check(all(r[0] == "control" for r in rows), "VST3: Ardour shows properties")
        ours, others = shown[:len(vst2)], shown[len(vst2):]
        check([int(r[1]) for r in ours] == list(range(len(vst2))), "VST3: control indexes out of order")
        pairs = list(zip(vst2, ours))
    else:
        # JUCE's LV2 parameters are patch:writable properties <URI>:<ID>.
        props = {r[1]: r for r in rows if r[0] == "property"}
        others = [r for r in rows if r[0] != "property"]
        expected = {f"{lv2_uri}:{p.id}" for p in vst2}
        check(set(props) == expected,
              f"LV2: properties differ from the VST2 parameters: missing "
              f"{sorted(expected - set(props))}, extra {sorted(set(props) - expected)}")
        pairs = [(p, props[f"{lv2_uri}:{p.id}"]) for p in vst2]
    for p, r in pairs:
        check(r[2] == p.name, f"{fmt}: parameter {p.id} is named {r[2]!r}, the VST2 module says {p.name!r}")
        check(abs(float(r[3]) - p.default) < 1e-6,
              f"{fmt}: parameter {p.id} defaults to {r[3]}, the VST2 module says {p.default}")
    if fmt == "VST3":
        # Ardour moves a VST3 choice by one of its points (the step count);
        # Ardour 7 reads no steps for an LV2 property (only its value type).
        for p, r in pairs:
            points = choice_points(p.id)
            step = float(r[5])
            if points:
                check(abs(step - 1 / (points - 1)) < 1e-6,
                      f"VST3: Ardour moves the choice {p.id} by {step:.6g}, not by one of its {points} points")
            else:
                check(step < 0.01, f"VST3: Ardour moves the continuous parameter {p.id} in steps of {step:.6g}")
    names = {p.name for p in vst2}
    clash = [r for r in others if r[2] in names]
    check(not clash, f"{fmt}: a parameter appears twice: {clash}")
    return ", ".join(f'{r[0]} {r[1]} "{r[2]}"' + (" (toggled)" if r[4] else "") for r in others) or "nothing"


def choice_points(ident):
    """How many points a choice parameter has; 0 for any other parameter."""
    if ident in ("hp_mode", "lp_mode", "filtmode", "seq_unit"):
        return 10
    if ident.startswith("lfo") and "_" in ident:
        return {"mode": 17, "shape": 30, "sync": 10}.get(ident.split("_", 1)[1], 0)
    return 0


def check_settings(rows, wanted):
    got = {name: float(value) for name, value in rows}
    for name, value in wanted:
        check(abs(got.get(name, float("nan")) - value) < 1e-6, f"Ardour reads {name} back as {got.get(name)}, not {value}")


def tolerance(render, settings, defaults):
    """How far two instances with the same settings may drift apart: each may
    stop a glide anywhere within its band of the target, on either side."""
    ref = render(settings)
    bound = 0.0
    for ident, band in GLIDES.items():
        value = settings.get(ident, defaults[ident])
        effect = 0.0
        for nudged in (value - band, value + band):
            if 0.0 <= nudged <= 1.0:
                effect = max(effect, max_diff(ref, render(dict(settings, **{ident: nudged}))))
        bound += 2 * effect
    return ref, bound


def check_render(dry, wet, signal, render, defaults):
    check(dry == signal, "the dry capture is not the test signal: the track alters it before the plug-in")
    check(first_sound(wet) < FRAMES, "the plug-in's output is silent")
    ref, bound = tolerance(render, SETTINGS, defaults)
    # The captures are indexed by timeline position: the host shifts nothing,
    # so any lag is a delay of the module's own.
    lag = first_sound(wet) - first_sound(ref)
    check(lag == 0, f"the plug-in's output starts {lag} frames away from the VST2 render's")
    diff = max_diff(wet, ref)
    check(diff <= bound, f"the output differs from the VST2 render by up to {diff:.3g}, "
                         f"more than the {bound:.3g} the glides allow")
    # The comparison only means something if each setting moves the output
    # well beyond that bound.
    for ident in SETTINGS:
        without = dict(SETTINGS)
        del without[ident]
        effect = max_diff(ref, render(without))
        check(effect > 10 * bound, f"the setting {ident} changes the output by only {effect:.3g}; "
                                   f"choose settings the comparison can see")
    return diff, bound


def level_swing_db(chans, start, end, window=480):
    """Largest over smallest energy of `window`-frame stretches, in dB."""
    energies = [sum(x * x for ch in chans for x in ch[i:i + window]) for i in range(start, end - window, window)]
    return 10 * math.log10(max(energies) / max(min(energies), 1e-30))


def check_modulation(wet, render):
    """The LFO moves the output in Ardour as in the VST2 render. Ardour's
    transport starts the plug-in's song a frame ahead of the captures'
    timeline, so the renders start the song up to two frames early and the
    best of them counts."""
    end = testsignal.ONSET + testsignal.LENGTH
    diffs = []
    for lag in range(3):
        reference = render(lag)
        if lag == 0:
            swing = level_swing_db(reference, SETTLED, end)
            check(swing > 10, f"the LFO moves the VST2 render's level by only {swing:.1f} dB: choose other settings")
            moved = level_swing_db(wet, SETTLED, end)
            check(moved > 10, f"the LFO moves the level by only {moved:.1f} dB (the VST2 render: {swing:.1f} dB)")
        diffs.append(max(abs(r[i] - w[i]) for r, w in zip(reference, wet) for i in range(SETTLED, end)))
    diff = min(diffs)
    lag = diffs.index(diff)
    check(diff <= 1e-6, f"the modulated output differs from the VST2 render by up to {diff:.3g} "
                        f"(song started 0, 1, 2 frames early: {', '.join(f'{d:.3g}' for d in diffs)})")
    return swing, moved, lag, diff


def settings_document(data, where):
    """The attributes of a saved state (the settings document in its envelope)."""
    check(data[:4] == b"VC2!", f"{where} is not a saved state")
    length = struct.unpack_from("<I", data, 4)[0]
    return ElementTree.fromstring(data[8:8 + length]).attrib


def factory_presets(folder):
    """Each preset file's name (its file name in title case) and its values by parameter ID."""
    presets = {}
    for path in preset_files(folder):
        with open(path, "rb") as f:
            presets[preset_name(path)] = settings_document(f.read(), path)
    return presets


STATE_DIGITS = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode_state_string(text):
    """The bytes of the LV2 wrapper's state string: "<byte count>.<digits>",
    six bits a digit, least significant first."""
    count, digits = text.split(".", 1)
    bits = sum(STATE_DIGITS.index(c) << (6 * i) for i, c in enumerate(digits))
    return bits.to_bytes(int(count) + 1, "little")[:int(count)]


def lv2_state_in_snapshot(session, snapshot):
    """The plug-in's settings as Ardour saved them in a snapshot: the state
    string in the state folder the snapshot names."""
    root = ElementTree.parse(os.path.join(session, snapshot + ".ardour")).getroot()
    for processor in root.iter("Processor"):
        lv2 = processor.find("lv2")
        if processor.get("type") == "lv2" and lv2 is not None:
            ttl = os.path.join(session, "plugins", processor.get("id"), lv2.get("state-dir"), "state.ttl")
            with open(ttl) as f:
                match = re.search(r':StateString>\s*"([^"]*)"', f.read())
            check(match, f"{ttl} holds no state string")
            return settings_document(decode_state_string(match.group(1)), ttl)
    raise Failure(f"the snapshot {snapshot} holds no LV2 plug-in")


def check_presets(fmt, rows, session, vst2, expected):
    """Ardour lists the factory presets by name, and after loading each the
    plug-in holds every value of it, as Ardour saves it in the project."""
    loaded, current = {}, None
    for row in rows:
        if row[0] == "preset":
            current = loaded.setdefault(row[1], {"snapshot": row[2], "values": {}})
        else:
            current["values"][row[1]] = float(row[2])
    check(sorted(loaded) == sorted(expected),
          f"Ardour lists the presets {sorted(loaded)}, not the factory presets {sorted(expected)}")
    for name, attributes in expected.items():
        if fmt == "LV2":
            # Ardour 7 does not update its LV2 property controls from the
            # plug-in's announcements (its controls read what it last set).
            saved = lv2_state_in_snapshot(session, loaded[name]["snapshot"])
            held = {p.name: float(saved[p.id]) for p in vst2}
        else:
            held = loaded[name]["values"]
        check(held.get("Link frequencies") is not None, f"{name}: no value for every parameter")
        for p in vst2:
            got, want = held.get(p.name), float(attributes[p.id])
            check(got is not None and abs(got - want) <= 1e-4,
                  f"after loading the preset {name!r} the plug-in holds {p.name} = {got}, the preset {want}")
    return len(loaded)


# --- main -------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--format", required=True, choices=["VST3", "LV2"])
    ap.add_argument("--module", required=True, help="the VST3 or LV2 binary inside its bundle")
    ap.add_argument("--lv2-uri", help="the LV2 plug-in's URI")
    ap.add_argument("--vst2", required=True, help="the VST2 module, the reference")
    ap.add_argument("--vsthost", required=True, help="the bzf-vsthost tool")
    ap.add_argument("--presets", required=True, help="the folder of the factory preset files")
    ap.add_argument("--vst3host", required=True, help="the bzf-vst3host tool, which writes .vstpreset files")
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = ap.parse_args()

    if shutil.which("ardour7-lua") is None:
        print("ardour7-lua is not installed: skipped")
        return SKIP
    fmt = args.format
    scratch = tempfile.mkdtemp(prefix="bzf-ardour-")
    try:
        home, out = os.path.join(scratch, "home"), os.path.join(scratch, "out")
        os.makedirs(out)
        prepare_home(home)
        lv2_path = None
        if fmt == "VST3":
            plugin = place_vst3(args.module, home)
        else:
            check(args.lv2_uri, "--lv2-uri is required for LV2")
            plugin, lv2_path = args.lv2_uri, place_lv2(args.module, scratch)

        vst2 = reference.parameters(args.vsthost, args.vst2)
        by_id = {p.id: p for p in vst2}
        settings = [(by_id[i].name, v) for i, v in SETTINGS.items()]
        seconds = run_session(fmt, plugin, settings, home, out, lv2_path)

        rows = read_tsv(os.path.join(out, "parameters.tsv"))
        others = check_parameters(fmt, rows, vst2, args.lv2_uri)
        kinds = ", ".join(f"{sum(r[0] == k for r in rows)} {plural}"
                          for k, plural in (("control", "controls"), ("property", "properties")))
        print(f"{fmt}: Ardour lists {kinds}; among them the plug-in's {len(vst2)} parameters with the "
              f"VST2 module's names and defaults: {', '.join(p.name for p in vst2)}")
        print(f"{fmt}: Ardour also shows {others}")
        check_settings(read_tsv(os.path.join(out, "settings.tsv")), settings)

        signal = testsignal.render(FRAMES)
        renderer = reference.Renderer(args.vsthost, args.vst2, signal, scratch)
        diff, bound = check_render(read_capture(os.path.join(out, "dry.f32")),
                                   read_capture(os.path.join(out, "wet.f32")), signal,
                                   renderer.render, {p.id: p.default for p in vst2})
        print(f"{fmt}: {', '.join(f'{n}={v:.4g}' for n, v in settings)}: output matches the VST2 render "
              f"sample for sample, largest difference {diff:.3g} (glide bound {bound:.3g})")
        print(f"{fmt}: Ardour session took {seconds:.1f} s")

        # The same session with an LFO on the lowpass, played from the start.
        modulated = [(by_id[i].name, v) for i, v in MODULATION.items()]
        out_mod = os.path.join(scratch, "out-modulated")
        os.makedirs(out_mod)
        run_session(fmt, plugin, modulated, home, out_mod, lv2_path)
        swing, moved, lag, diff = check_modulation(read_capture(os.path.join(out_mod, "wet.f32")),
                                                   lambda lag: renderer.render_playing(MODULATION, TEMPO, lag))
        print(f"{fmt}: {', '.join(f'{n}={v:.4g}' for n, v in modulated)}, playing from the start: the level "
              f"swings {moved:.1f} dB (VST2 render {swing:.1f} dB); the output matches the VST2 render within "
              f"{diff:.3g} with the song started {lag} frames early")

        # Every factory preset, as Ardour lists and loads it: LV2 from the
        # bundle, VST3 from the files main.sh installs.
        if fmt == "VST3":
            place_vst3_presets(args.vst3host, os.path.dirname(os.path.dirname(os.path.dirname(
                os.path.abspath(args.module)))), args.presets, home)
        out_presets = os.path.join(scratch, "out-presets")
        os.makedirs(out_presets)
        run_preset_session(fmt, plugin, home, out_presets, lv2_path)
        count = check_presets(fmt, read_tsv(os.path.join(out_presets, "presets.tsv")),
                              os.path.join(out_presets, "session"), vst2, factory_presets(args.presets))
        print(f"{fmt}: Ardour lists the {count} factory presets by name, and each one loads every parameter")
        return 0
    except Failure as e:
        print(f"FAILED ({fmt}): {e}")
        return 1
    finally:
        if args.keep:
            print(f"scratch folder kept: {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
