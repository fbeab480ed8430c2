"""The measured magnitude responses in one picture: a row per filter side,
a column per slope, one curve per resonance; below them the top of the band
at 1x and 4x oversampling."""

import math

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter  # noqa: E402

from . import pictures  # noqa: E402
from .response import IMPULSE_LEVEL, RESONANCES, SIDES, SLOPES  # noqa: E402

IMPULSE_DB = 20.0 * math.log10(IMPULSE_LEVEL)

COLOURS = ("#1f4e9c", "#d77a00", "#c0143c")


def _hz(value, _):
    return f"{value / 1000:g}k" if value >= 1000 else f"{value:g}"


def plot(path, curves, rate, top=()):
    """The grid of sides and slopes; with `top` (response.measure_top) a
    wide panel under it of the top of the band at each factor."""
    rows = len(SIDES) + (1 if top else 0)
    fig = plt.figure(figsize=(13, 6.2 + (2.8 if top else 0.0)), layout="constrained")
    grid = fig.add_gridspec(rows, len(SLOPES))
    axes = [[None] * len(SLOPES) for _ in SIDES]
    for row in range(len(SIDES)):
        for column in range(len(SLOPES)):
            axes[row][column] = fig.add_subplot(grid[row, column],
                                                sharex=axes[0][0] if (row, column) != (0, 0) else None,
                                                sharey=axes[0][0] if (row, column) != (0, 0) else None)
    for row, side in enumerate(SIDES):
        for column, slope_text in enumerate(SLOPES):
            ax = axes[row][column]
            panel = [c for c in curves if c.side == side and c.slope_text == slope_text]
            for curve in panel:
                colour = COLOURS[RESONANCES.index(curve.resonance)]
                ax.semilogx(curve.freqs[1:], curve.level_db[1:], color=colour, linewidth=1.4,
                            label=f"resonance {curve.resonance_text}")
            plain = next(c for c in panel if c.resonance == 0.0)
            level = plain.level_at(plain.cutoff_hz)
            ax.plot([plain.cutoff_hz], [level], "o", color="black", markersize=4)
            ax.text(0.04 if side == "highpass" else 0.96, 0.05,
                    f"{level:.2f} dB at {_hz(plain.cutoff_hz, None)}Hz\n"
                    f"stopband {plain.stopband_slope():.1f} dB/oct",
                    transform=ax.transAxes, fontsize=8.5, ha="left" if side == "highpass" else "right",
                    va="bottom", bbox={"facecolor": "white", "edgecolor": "none", "alpha": 0.85})
            ax.set_title(f"{side.capitalize()} {_hz(plain.cutoff_hz, None)}Hz, {slope_text}", fontsize=10)
            ax.set_xlim(20, 20000)
            ax.set_ylim(-80, 45)
            ax.xaxis.set_major_formatter(FuncFormatter(_hz))
            ax.grid(True, which="major", alpha=0.4)
            ax.grid(True, which="minor", alpha=0.12)
            if column == 0:
                ax.set_ylabel("level (dB)")
            if row == len(SIDES) - 1:
                ax.set_xlabel("frequency (Hz)")
            else:
                ax.tick_params(labelbottom=False)
            if column > 0:
                ax.tick_params(labelleft=False)
    axes[0][-1].legend(loc="upper right", fontsize=8)
    if top:
        _plot_top(fig.add_subplot(grid[len(SIDES), :]), top)
    fig.suptitle(f"Magnitude responses measured through the plug-in: an impulse at {IMPULSE_DB:.0f} dBFS, "
                 f"{rate / 1000:g} kHz (dot: level at the cutoff shown, resonance 0 %)", fontsize=11)
    pictures.save(fig, path)
    plt.close(fig)


def _plot_top(ax, curves):
    """The lowpass near the top of the band: dashed at the host rate, solid at 4x."""
    for curve in curves:
        colour = COLOURS[RESONANCES.index(curve.resonance)]
        ax.semilogx(curve.freqs[1:], curve.level_db[1:], color=colour, linewidth=1.4,
                    linestyle="-" if curve.oversampling > 1 else "--",
                    label=f"{curve.oversampling}x, resonance {curve.resonance_text}")
    first = curves[0]
    ax.set_title(f"Lowpass {_hz(first.cutoff_hz, None)}Hz, {first.slope_text}, at the top of the band: "
                 f"1x (dashed) and {max(c.oversampling for c in curves)}x oversampling (solid)", fontsize=10)
    ax.set_xlim(2000, 24000)
    ax.set_ylim(-80, 45)
    ax.xaxis.set_major_formatter(FuncFormatter(_hz))
    ax.xaxis.set_minor_formatter(FuncFormatter(lambda value, _: _hz(value, None) if value in (3000, 5000, 15000, 20000) else ""))
    ax.grid(True, which="major", alpha=0.4)
    ax.grid(True, which="minor", alpha=0.12)
    ax.set_xlabel("frequency (Hz)")
    ax.set_ylabel("level (dB)")
    ax.legend(loc="lower left", fontsize=8, ncol=2)
