"""Renders of the presets: the built-in test signal through the module with
the host playing, and the spectrograms of what went in and what came out."""

from . import spectrogram, wav

RATE = 48000
BPM = 120.0
BEATS_PER_BAR = 4


def render_preset(host, preset, presets_dir, out, bars=None):
    """Writes <stem>.wav and <stem>.png into out; returns the paths of the
    input (input-<bars>-bars.wav, shared between presets), the sound and the
    picture."""
    bars = bars or preset.bars
    source = out / f"input-{bars}-bars.wav"
    if not source.exists():
        host.signal(source, RATE, bars * BEATS_PER_BAR * 60.0 / BPM)
    stem = preset.file.rsplit(".", 1)[0]
    sound, picture = out / f"{stem}.wav", out / f"{stem}.png"
    host.render(sound, state=presets_dir / preset.file, source=source, rate=RATE, play=BPM)
    _, dry = wav.read(source)
    _, wet = wav.read(sound)
    spectrogram.plot(picture, f"{preset.name}: the built-in test signal through the plug-in", dry, wet, RATE, BPM,
                     BEATS_PER_BAR)
    return source, sound, picture
