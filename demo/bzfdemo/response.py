"""The filters' magnitude responses, measured through a built module: an
impulse rendered with each setting, its spectrum in dB. The plot and the
tests both read these curves, so what the tests check is what the plot
draws."""

import math
import re
import tempfile
from dataclasses import dataclass

import numpy as np

from . import state as saved_state
from . import wav
from .host import frequency_of
from .presets import cutoff, percent, slope

RATE = 48000
# The cutoff glides to its setting after loading (about 20 ms per e-fold):
# the impulse comes once the filters have long settled, and the response is
# read over the next 1.4 s, far longer than any setting rings.
IMPULSE_AT = RATE // 2
LENGTH = 65536
# The resonance adds its band through a sine limiter: at -80 dBFS the
# impulse keeps that limiter linear (within 0.001 dB) at full resonance.
IMPULSE_LEVEL = 1.0e-4

SLOPES = ("6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct")
RESONANCES = (0.0, 50.0, 100.0)

# Each filter alone, with the other side bypassed. The cutoffs are low
# enough that the response is the analog prototype's: the first-order
# section is not prewarped (at 4 kHz its -3 dB point would sit 2 % low), and
# the bilinear transform steepens every lowpass towards half the rate, so the
# lowpass needs an octave's room beyond its 20 dB point.
SIDES = {
    "lowpass": {"freq": "lp_freq", "mode": "lp_mode", "reso": "lp_reso", "other": "hp_mode", "hz": 250.0},
    "highpass": {"freq": "hp_freq", "mode": "hp_mode", "reso": "hp_reso", "other": "lp_mode", "hz": 1000.0},
}

# The top of the band, where oversampling shows: a lowpass whose cutoff is
# half the way to half the rate, at the host rate and at 4x. At the host rate
# the bilinear transform cramps the response to nothing at 24 kHz; at 4x it
# follows the analog shape until the oversampler's own filter near 21.6 kHz.
TOP = {"hz": 12000.0, "slope": "24 dB/oct", "factors": (1, 4)}

# The slope is read over the octave past the point where the response has
# fallen this far: beyond the knee for every order, above the noise floor.
SLOPE_FROM_DB = 20.0


@dataclass
class Curve:
    side: str
    slope_text: str      # as the plug-in shows it, e.g. "24 dB/oct"
    resonance_text: str  # e.g. "50 %"
    resonance: float     # percent
    cutoff_hz: float     # the cutoff the plug-in shows
    freqs: np.ndarray
    level_db: np.ndarray
    oversampling: int = 1

    @property
    def nominal_slope(self):
        """dB per octave from the slope's name."""
        return float(re.match(r"(\d+) dB/oct", self.slope_text).group(1))

    def level_at(self, hz):
        """The level at any frequency, interpolated over log frequency."""
        return float(np.interp(math.log(hz), np.log(self.freqs[1:]), self.level_db[1:]))

    def stopband_slope(self):
        """dB per octave over the octave that starts where the response has
        fallen SLOPE_FROM_DB below the cutoff's passband side."""
        lowpass = self.side == "lowpass"
        step = 1.01 if lowpass else 1 / 1.01
        hz = self.cutoff_hz
        while self.level_at(hz) > -SLOPE_FROM_DB:
            hz *= step
            if not 10.0 < hz < RATE / 2:
                raise ValueError(f"{self.side} {self.slope_text}: never {SLOPE_FROM_DB} dB down")
        start = self._crossing(hz / step, hz, -SLOPE_FROM_DB)
        end = start * 2.0 if lowpass else start / 2.0
        return self.level_at(start) - self.level_at(end)

    def _crossing(self, a, b, level):
        for _ in range(50):
            middle = math.sqrt(a * b)
            if (self.level_at(middle) > level) == (self.level_at(a) > level):
                a = middle
            else:
                b = middle
        return math.sqrt(a * b)


def settings():
    """Every (side, slope, resonance) the plot shows, as parameter sets."""
    for side, ids in SIDES.items():
        for slope_text in SLOPES:
            for resonance in RESONANCES:
                yield side, {
                    ids["other"]: slope("bypass"), ids["mode"]: slope(slope_text),
                    ids["freq"]: cutoff(ids["hz"]), ids["reso"]: percent(resonance),
                }


def top_settings():
    """The top-of-band lowpass at each factor and resonance the plot shows."""
    for factor in TOP["factors"]:
        for resonance in RESONANCES:
            yield factor, {
                "hp_mode": slope("bypass"), "lp_mode": slope(TOP["slope"]),
                "lp_freq": cutoff(TOP["hz"]), "lp_reso": percent(resonance),
            }


def measure(host, workdir=None, only=None):
    """Curves for every setting (or those for which only(side, sets) holds),
    measured through the host's module."""
    jobs = [(side, sets, 1) for side, sets in settings() if only is None or only(side, sets)]
    return _measure(host, jobs, workdir)


def measure_top(host, workdir=None):
    """The top-of-band lowpass at 1x and 4x."""
    return _measure(host, [("lowpass", sets, factor) for factor, sets in top_settings()], workdir)


def _measure(host, jobs, workdir):
    with tempfile.TemporaryDirectory(dir=workdir) as scratch:
        impulse = f"{scratch}/impulse.wav"
        signal = np.zeros(IMPULSE_AT + LENGTH, dtype=np.float32)
        signal[IMPULSE_AT] = IMPULSE_LEVEL
        wav.write(impulse, RATE, signal)
        curves = []
        for side, sets, factor in jobs:
            ids = SIDES[side]
            state, out = f"{scratch}/state.bzf", f"{scratch}/out.wav"
            host.save_state(state, sets)
            if factor != 1:
                saved_state.with_attribute(state, "oversampling", factor)
            shown = host.parameters(state=state)
            host.render(out, state=state, source=impulse, rate=RATE)
            _, frames = wav.read(out)
            # The oversampler's latency only delays the impulse, far less than
            # the window: the magnitudes are the same.
            spectrum = np.abs(np.fft.rfft(frames[IMPULSE_AT:, 0].astype(np.float64))) / IMPULSE_LEVEL
            curves.append(Curve(
                side=side,
                slope_text=shown[ids["mode"]].display,
                resonance_text=shown[ids["reso"]].display,
                resonance=100.0 * sets[ids["reso"]],
                cutoff_hz=frequency_of(shown[ids["freq"]].display),
                freqs=np.fft.rfftfreq(LENGTH, 1.0 / RATE),
                level_db=20.0 * np.log10(np.maximum(spectrum, 1e-15)),
                oversampling=factor,
            ))
        return curves
