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
SHAPES = ("Sine", "Triangle", "Saw", "Square", "Random tri", "Brownian", "Bar spike", "Bar fractal")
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


def offset_unit(text):
    return ("Bars", "Seconds").index(text) / 9.0


def offset_quarters(x):
    """The sequencer offset in quarter notes, -1024 to +1024."""
    return (x + 1024.0) / 2048.0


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


# In the order the plug-in lists them; a preset's name is its file's name in
# title case.
PRESETS = [
    Preset(
        "init.bzf", "Init",
        "Every control at its default: both filters at 12 dB/oct and wide open, nothing moving.",
        {},
        shows={"hp_mode": "12 dB/oct", "lp_mode": "12 dB/oct", "filtmode": "Butterworth", "lfo1_sync": "Time"},
    ),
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
    Preset(
        "ladder-growl.bzf", "Ladder Growl",
        "The Grunge Ladder's steepest lowpass, eight stages at 48 dB/oct near 400 Hz, opened by a square LFO "
        "on every eighth note: a stepped bass growl.",
        {
            "filtmode": filter_type("Grunge Ladder"),
            "lp_mode": slope("48 dB/oct"), "lp_freq": cutoff(400.0), "lp_reso": percent(80.0),
            "hp_mode": slope("6 dB/oct"), "hp_freq": cutoff(40.0),
            "lfo1_sync": sync("Tempo"), "lfo1_mode": note_value("1/8 bar"), "lfo1_shape": shape("Square"),
            "lfo1T_lpf": amount(60.0),
        },
        shows={"filtmode": "Grunge Ladder", "lp_mode": "48 dB/oct", "lfo1_shape": "Square", "lfo1_mode": "1/8 bar"},
    ),
    Preset(
        "random-steps.bzf", "Random Steps",
        "A random triangle on every sixteenth note throws a resonant 24 dB/oct lowpass and its resonance "
        "to new places: a sample-and-hold sound.",
        {
            "lp_mode": slope("24 dB/oct"), "lp_freq": cutoff(1000.0), "lp_reso": percent(65.0),
            "lfo1_sync": sync("Tempo"), "lfo1_mode": note_value("1/16 bar"), "lfo1_shape": shape("Random tri"),
            "lfo1T_lpf": amount(80.0), "lfo1T_lpr": amount(30.0),
        },
        shows={"lfo1_shape": "Random tri", "lfo1_mode": "1/16 bar", "lp_mode": "24 dB/oct"},
    ),
    Preset(
        "brownian-band.bzf", "Brownian Band",
        "Linked highpass and lowpass form a band that drifts on a slow Brownian walk, with inertia smoothing "
        "every move.",
        {
            "link": 1.0, "inertia": percent(40.0),
            "hp_mode": slope("24 dB/oct"), "hp_freq": cutoff(300.0), "hp_reso": percent(40.0),
            "lp_mode": slope("24 dB/oct"), "lp_freq": cutoff(2400.0), "lp_reso": percent(40.0),
            "lfo1_sync": sync("Time"), "lfo1_speed": 0.3, "lfo1_shape": shape("Brownian"),
            "lfo1T_hpf": amount(50.0), "lfo1T_lpf": amount(50.0),
        },
        shows={"link": "On", "lfo1_shape": "Brownian", "lfo1_sync": "Time", "hp_mode": "24 dB/oct"},
    ),
    Preset(
        "bar-spikes.bzf", "Bar Spikes",
        "LFOs locked to the bar: a spike opens the lowpass at the start of every bar, a fractal pattern moves "
        "the highpass within it.",
        {
            "lp_mode": slope("12 dB/oct"), "lp_freq": cutoff(600.0), "lp_reso": percent(50.0),
            "hp_mode": slope("12 dB/oct"), "hp_freq": cutoff(80.0),
            "lfo1_shape": shape("Bar spike"), "lfo1_mode": note_value("1 bar"), "lfo1T_lpf": amount(70.0),
            "lfo2_shape": shape("Bar fractal"), "lfo2_mode": note_value("2 bars"), "lfo2T_hpf": amount(40.0),
        },
        shows={"lfo1_shape": "Bar spike", "lfo2_shape": "Bar fractal", "lfo1_mode": "1 bar"},
    ),
    Preset(
        "telephone-saw.bzf", "Telephone Saw",
        "A steep 48 dB/oct highpass and a gentle 6 dB/oct lowpass make a narrow telephone band; a saw LFO "
        "with a bent curve and a gentle wobble sweeps its top.",
        {
            "hp_mode": slope("48 dB/oct"), "hp_freq": cutoff(400.0),
            "lp_mode": slope("6 dB/oct"), "lp_freq": cutoff(3000.0),
            "lfo1_sync": sync("Wobbly"), "lfo1_speed": 0.45, "lfo1_shape": shape("Saw"),
            "lfo1_curve": amount(-60.0), "lfo1T_lpf": amount(-50.0),
        },
        shows={"hp_mode": "48 dB/oct", "lp_mode": "6 dB/oct", "lfo1_shape": "Saw", "lfo1_sync": "Wobbly"},
    ),
    Preset(
        "ring-of-six.bzf", "Ring Of Six",
        "All six LFOs, each speeding up the next in a ring, move both cutoffs and both resonances.",
        {
            "hp_mode": slope("12 dB/oct"), "hp_freq": cutoff(120.0), "hp_reso": percent(35.0),
            "lp_mode": slope("24 dB/oct"), "lp_freq": cutoff(1500.0), "lp_reso": percent(55.0),
            **{f"lfo{n}_speed": 0.30 + 0.04 * n for n in range(1, 7)},
            **{f"lfo{n}_shape": shape(("Sine", "Triangle", "Sine", "Triangle", "Sine", "Triangle")[n - 1])
               for n in range(1, 7)},
            **{f"lfo{n}T_lfo{n % 6 + 1}": amount(40.0) for n in range(1, 7)},
            "lfo1T_lpf": amount(40.0), "lfo2T_hpf": amount(30.0), "lfo3T_lpr": amount(30.0),
            "lfo4T_hpr": amount(30.0), "lfo5T_lpf": amount(-30.0), "lfo6T_hpf": amount(-20.0),
        },
        shows={"lp_mode": "24 dB/oct", "lfo2_shape": "Triangle"},
    ),
    Preset(
        "frequencer-offbeat.bzf", "Frequencer Offbeat",
        "All ten Frequencer steps move the lowpass and highpass in a pattern shifted by about two beats "
        "(the offset shown in seconds), with the randomise amounts set for new patterns.",
        {
            "lp_mode": slope("24 dB/oct"), "lp_freq": cutoff(900.0), "lp_reso": percent(45.0),
            "hp_mode": slope("12 dB/oct"), "hp_freq": cutoff(60.0),
            "seq_offs": offset_quarters(2.048), "seq_unit": offset_unit("Seconds"),
            "srnd_hpf": amount(30.0), "srnd_lpf": amount(60.0),
            **{f"seq{n}_lpf": amount((-40.0, 60.0, 10.0, 80.0, -20.0, 50.0, 0.0, 70.0, -30.0, 40.0)[n - 1])
               for n in range(1, 11)},
            **{f"seq{n}_hpf": amount((0.0, 20.0, 0.0, 40.0, 0.0, 20.0, 0.0, 60.0, 0.0, 30.0)[n - 1])
               for n in range(1, 11)},
        },
        shows={"seq_unit": "Seconds", "seq_offs": "+2", "lp_mode": "24 dB/oct"},
    ),
    Preset(
        "gentle-wah.bzf", "Gentle Wah",
        "Highpass off, a resonant 12 dB/oct lowpass rocked by a slow tempo triangle two beats late: "
        "a soft auto-wah.",
        {
            "hp_mode": slope("bypass"),
            "lp_mode": slope("12 dB/oct"), "lp_freq": cutoff(900.0), "lp_reso": percent(70.0),
            "lfo1_sync": sync("Tempo"), "lfo1_mode": note_value("1/2 bar"), "lfo1_shape": shape("Triangle"),
            "lfo1_phase": 0.75, "lfo1T_lpf": amount(55.0),
        },
        shows={"hp_mode": "bypass", "lfo1_mode": "1/2 bar", "lfo1_shape": "Triangle"},
    ),
]
