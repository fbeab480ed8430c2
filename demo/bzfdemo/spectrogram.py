"""Spectrograms of a render's input and output, one above the other, with
time in beats."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib import mlab  # noqa: E402
from matplotlib.ticker import FuncFormatter, MultipleLocator  # noqa: E402

from . import pictures  # noqa: E402

FFT_SIZE = 4096
COLUMNS = 800  # about one a pixel
ROWS = 360     # log-spaced frequencies drawn
LOWEST_HZ = 30.0
HIGHEST_HZ = 20000.0
RANGE_DB = 90.0


def _levels(frames, rate):
    """dB levels of the channels' mean on a log-frequency grid, with the
    grid's frequencies and the frames' times."""
    mono = frames.mean(axis=1) if frames.ndim == 2 else frames
    hop = max(FFT_SIZE // 8, len(mono) // COLUMNS)
    power, freqs, times = mlab.specgram(mono, NFFT=FFT_SIZE, Fs=rate, noverlap=FFT_SIZE - hop,
                                        window=mlab.window_hanning, mode="psd")
    # Each row shows the bin nearest its frequency: every bin where bins are
    # sparser than rows, a pick where they are denser.
    grid = np.geomspace(LOWEST_HZ, HIGHEST_HZ, ROWS)
    rows = np.clip(np.rint(grid / (rate / FFT_SIZE)).astype(int), 0, len(freqs) - 1)
    return 10.0 * np.log10(power[rows] + 1e-20), grid, times


def _hz(value, _):
    return f"{value / 1000:g}k" if value >= 1000 else f"{value:g}"


def plot(path, title, input_frames, output_frames, rate, bpm, beats_per_bar=4):
    """Writes a PNG: input above, output below, on one colour scale whose top
    is the loudest bin of the input."""
    levels_in, freqs, times = _levels(input_frames, rate)
    levels_out, _, _ = _levels(output_frames, rate)
    top = levels_in.max()
    beats = times * bpm / 60.0

    length = len(input_frames) / rate * bpm / 60.0
    fig, axes = plt.subplots(2, 1, figsize=(10, 6.4), sharex=True, layout="constrained")
    for ax, levels, label in ((axes[0], levels_in, "input"), (axes[1], levels_out, "output")):
        image = ax.pcolormesh(beats, freqs, levels, shading="nearest", cmap="magma", vmin=top - RANGE_DB,
                              vmax=top, rasterized=True)
        ax.set_yscale("log")
        ax.set_ylim(LOWEST_HZ, HIGHEST_HZ)
        ax.set_xlim(0, length)
        ax.yaxis.set_major_formatter(FuncFormatter(_hz))
        ax.set_ylabel(f"{label}: frequency (Hz)")
        ax.xaxis.set_major_locator(MultipleLocator(beats_per_bar))
        ax.xaxis.set_minor_locator(MultipleLocator(1))
        ax.grid(axis="x", which="major", color="white", alpha=0.35, linewidth=0.8)
    axes[1].set_xlabel(f"time (beats at {bpm:g} bpm; a line every bar)")
    axes[0].set_title(title)
    bar = fig.colorbar(image, ax=axes, shrink=0.8)
    bar.set_label("level (dB below the input's loudest)")
    bar.set_ticks(np.arange(0, -RANGE_DB - 1, -15) + top, labels=[f"{v:d}" for v in range(0, -int(RANGE_DB) - 1, -15)])
    pictures.save(fig, path)
    plt.close(fig)

