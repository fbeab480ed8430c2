"""The demonstration presets: what each one sets, by parameter ID, and what
it is for. `demo/make_presets.py` saves them as the files in presets/.

The helpers turn the values the editor shows into the normalised values a
host sets; `shows` lists texts the plug-in must show for a preset to be what
its description says."""

import math
from dataclasses import dataclass, field


def cutoff(hz):
    """A cutoff position: 5 Hz at 0, 40 kHz at 1, logarithmic."""
    return math.log(hz / 5.0) / math.log(8000.0)


SLOPES = ("bypass", "6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct")
SYNCS = ("Time", "Wobbly", "Drunk", "Tempo")
SHAPES = ("Sine", "Triangle", "Saw", "Square", "Random tri", "Brownian")
NOTE_VALUES = ("16 bars", "8 bars", "4 bars", "3 bars", "2 bars", "1.5 bars", "1 bar", "3/4 bar", "1/2 bar",
               "3/8 bar", "1/4 bar", "1/6 bar", "1/8 bar", "1/12 bar", "1/16 bar", "1/24 bar", "1/32 bar")
FILTER_TYPES = ("Butterworth", "Grunge Ladder")


def slope(text):
    return SLOPES.index(text) / 9.0


def sync(text):
    return SYNCS.index(text) / 9.0


def shape(text):
    return SHAPES.index(text) / 29.0


def note_value(text):
    return NOTE_VALUES.index(text) / 16.0


def filter_type(text):
    return FILTER_TYPES.index(text) / 9.0


def percent(x):
    return x / 100.0


def amount(x):
    """A modulation depth or step value, -100 to +100."""
    return (x + 100.0) / 200.0


@dataclass
class Preset:
    file: str
    name: str
    description: str
    sets: dict
    shows: dict = field(default_factory=dict)
    bars: int = 4


PRESETS = [
    Preset(
        "resonant-sweep.bzf", "Resonant Sweep",
        "A resonant 24 dB/oct lowpass swept between about 250 Hz and 2 kHz once a bar by a tempo-synced sine LFO.",
        {
            "lp_mode": slope("24 dB/oct"), "lp_freq": cutoff(700.0), "lp_reso": percent(75.0),
            "lfo1_sync": sync("Tempo"), "lfo1_mode": note_value("1 bar"), "lfo1_shape": shape("Sine"),
            "lfo1T_lpf": amount(75.0),
        },
        shows={"lp_mode": "24 dB/oct", "lfo1_sync": "Tempo", "lfo1_mode": "1 bar", "lfo1_shape": "Sine"},
    ),
    Preset(
        "frequencer-gate.bzf", "Frequencer Gate",
        "The Frequencer lifts a resonant highpass from 60 Hz to 1.2 kHz on the first eighth of every beat "
        "(step 1) and to 250 Hz in the first half of every bar (step 3): a pumping, gated rhythm.",
        {
            "hp_mode": slope("24 dB/oct"), "hp_freq": cutoff(60.0), "hp_reso": percent(30.0),
            "seq1_hpf": amount(65.0), "seq3_hpf": amount(42.0),
        },
        shows={"hp_mode": "24 dB/oct", "hp_freq": "60 Hz"},
    ),
    Preset(
        "grunge-drive.bzf", "Grunge Drive",
        "The Grunge Ladder driven hard: four lowpass stages at full drive that close on every fast edge, "
        "over a driven highpass, opened and closed every two bars.",
        {
            "filtmode": filter_type("Grunge Ladder"),
            "lp_mode": slope("24 dB/oct"), "lp_freq": cutoff(1500.0), "lp_reso": percent(100.0),
            "hp_mode": slope("12 dB/oct"), "hp_freq": cutoff(100.0), "hp_reso": percent(70.0),
            "lfo1_sync": sync("Tempo"), "lfo1_mode": note_value("2 bars"), "lfo1_shape": shape("Triangle"),
            "lfo1T_lpf": amount(45.0),
        },
        shows={"filtmode": "Grunge Ladder", "lp_mode": "24 dB/oct", "lp_reso": "100 %"},
    ),
    Preset(
        "drunk-wobble.bzf", "Drunk Wobble",
        "Two slow LFOs whose rates stagger (sync \"Drunk\") wobble a resonant lowpass and a highpass out of step "
        "with each other and with the beat.",
        {
            "lp_mode": slope("12 dB/oct"), "lp_freq": cutoff(1200.0), "lp_reso": percent(60.0),
            "hp_mode": slope("12 dB/oct"), "hp_freq": cutoff(90.0),
            "lfo1_sync": sync("Drunk"), "lfo1_shape": shape("Sine"), "lfo1_speed": 0.34, "lfo1T_lpf": amount(70.0),
            "lfo2_sync": sync("Drunk"), "lfo2_shape": shape("Triangle"), "lfo2_speed": 0.28,
            "lfo2T_hpf": amount(55.0),
        },
        shows={"lfo1_sync": "Drunk", "lfo2_sync": "Drunk", "lp_mode": "12 dB/oct"},
        bars=8,
    ),
]
