"""A preset rendered as the main job renders it: the state loaded, the host
playing at 120 bpm, the sound and the picture written."""

import pathlib
import tempfile
import unittest

import numpy as np

import support
from bzfdemo import renders, wav
from bzfdemo.presets import PRESETS

PRESETS_DIR = pathlib.Path(__file__).resolve().parents[2] / "presets"


def band_db(frames, rate, low, high):
    spectrum = np.abs(np.fft.rfft(frames.mean(axis=1) * np.hanning(len(frames))))
    freqs = np.fft.rfftfreq(len(frames), 1.0 / rate)
    band = spectrum[(freqs >= low) & (freqs <= high)]
    return 10.0 * np.log10(np.sum(band ** 2) + 1e-30)


class Renders(unittest.TestCase):
    def test_frequencer_gate_cuts_the_mids_on_every_beat(self):
        preset = next(p for p in PRESETS if p.file == "frequencer-gate.bzf")
        with tempfile.TemporaryDirectory() as scratch:
            _, sound, picture = renders.render_preset(support.host(), preset, PRESETS_DIR, pathlib.Path(scratch),
                                                      bars=1)
            rate, frames = wav.read(sound)
            self.assertEqual(picture.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")

        eighth = int(rate * 60.0 / renders.BPM / 2)
        self.assertEqual(frames.shape, (8 * eighth, 2))
        # The highpass sits at 1.2 kHz in the first eighth of each beat and
        # at 250 Hz or lower in the second; 30 ms are left out at each edge.
        edge = int(0.03 * rate)
        for beat in range(4):
            with self.subTest(beat=beat + 1):
                on, off = (frames[(2 * beat + k) * eighth + edge:(2 * beat + k + 1) * eighth - edge] for k in (0, 1))
                self.assertGreater(band_db(off, rate, 300, 800) - band_db(on, rate, 300, 800), 15.0)


if __name__ == "__main__":
    support.main()
