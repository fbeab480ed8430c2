"""The VST2 module through bzf-vsthost: the parameter list and reference renders."""

import os
import re
import subprocess

import wavfloat

RATE = 48000
# Silence ahead of the test signal in a reference render: a fresh instance
# glides from 0 to its settings over its first ~8000 frames, and the instance
# inside Ardour has long finished doing so when the signal starts.
LEAD_IN = RATE


class Parameter:
    def __init__(self, index, ident, name, default):
        self.index, self.id, self.name, self.default = index, ident, name, default


def parameters(vsthost, module):
    """The module's parameters as `bzf-vsthost info` lists them."""
    text = subprocess.run([vsthost, "info", module], check=True, capture_output=True, text=True).stdout
    count = int(re.search(r"^parameters:\s+(\d+)$", text, re.M).group(1))
    table = text.split("parameters:", 1)[1].splitlines()[2:]
    params = []
    for line in table[:count]:
        # index, id, name (may hold single spaces), label, value, display
        m = re.match(r"^\s*(\d+)  (\S+)\s+(.+?)\s{2,}(?:\S+\s+)?(-?\d+\.\d{6})\b", line)
        if not m:
            raise ValueError(f"cannot read the parameter line {line!r}")
        params.append(Parameter(int(m[1]), m[2], m[3], float(m[4])))
    if [p.index for p in params] != list(range(count)):
        raise ValueError("bzf-vsthost info: parameter indexes out of order")
    return params


class Renderer:
    """Renders the test signal through the VST2 module, after LEAD_IN frames
    of silence, and returns the frames from the signal's timeline start."""

    def __init__(self, vsthost, module, signal, workdir):
        self.vsthost, self.module, self.workdir = vsthost, module, workdir
        self.frames = len(signal[0])
        self.input = os.path.join(workdir, "reference-in.wav")
        wavfloat.write(self.input, RATE, [[0.0] * LEAD_IN + list(ch) for ch in signal])
        self.count = 0

        self.signal = signal
        self.played = os.path.join(workdir, "reference-played-in.wav")
        wavfloat.write(self.played, RATE, signal)

    def render(self, settings):
        """The signal after a lead-in, the transport stopped."""
        chans = self._render(self.input, settings, [])
        return [ch[LEAD_IN:LEAD_IN + self.frames] for ch in chans]

    def render_playing(self, settings, tempo, delay=0):
        """The signal from the song's start, the transport playing at `tempo`;
        with `delay`, the song starts that many frames ahead of the signal's
        timeline (returned from the signal's timeline start)."""
        source = self.played
        if delay:
            source = os.path.join(self.workdir, "reference-played-delayed.wav")
            wavfloat.write(source, RATE, [[0.0] * delay + list(ch) for ch in self.signal])
        return [ch[delay:delay + self.frames] for ch in self._render(source, settings, ["--play", str(tempo)])]

    def _render(self, source, settings, options):
        self.count += 1
        out = os.path.join(self.workdir, f"reference-{self.count}.wav")
        cmd = [self.vsthost, "render", self.module, "--in", source, "--out", out,
               "--rate", str(RATE), "--no-progress"] + options
        for ident, value in settings.items():
            cmd += ["--set", f"{ident}={value!r}"]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        rate, chans = wavfloat.read(out)
        os.remove(out)
        if rate != RATE or len(chans) != 2:
            raise ValueError(f"reference render: {rate} Hz, {len(chans)} channels")
        return chans
