"""The filters' measured responses, from the measurement that draws the
response plot: -3 dB at the cutoff the plug-in shows and the slope's
nominal steepness far from it, for both sides and every slope."""

import math
import pathlib
import tempfile
import unittest

import support
from bzfdemo import response, response_plot

# A Butterworth filter's level at its cutoff, whatever its order.
CUTOFF_DB = 20.0 * math.log10(math.sqrt(0.5))


class Response(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The cutoff and slope checks hold at resonance 0; the other curves
        # only show what resonance does.
        cls.curves = response.measure(support.host(), only=lambda side, sets: sets[response.SIDES[side]["reso"]] == 0)

    def test_every_side_and_slope_is_measured_once(self):
        self.assertEqual(sorted((c.side, c.slope_text) for c in self.curves),
                         sorted((side, s) for side in response.SIDES for s in response.SLOPES))

    def test_minus_3_db_at_the_cutoff_shown(self):
        for curve in self.curves:
            with self.subTest(side=curve.side, slope=curve.slope_text):
                self.assertEqual(curve.cutoff_hz, response.SIDES[curve.side]["hz"])
                self.assertAlmostEqual(curve.level_at(curve.cutoff_hz), CUTOFF_DB, delta=0.1)

    def test_stopband_falls_at_the_slope_named(self):
        for curve in self.curves:
            with self.subTest(side=curve.side, slope=curve.slope_text):
                self.assertAlmostEqual(curve.stopband_slope(), curve.nominal_slope, delta=0.5)

    def test_passband_is_flat(self):
        # The far side of the cutoff, two octaves or more away, is at 0 dB:
        # the measurement's scale is right.
        for curve in self.curves:
            with self.subTest(side=curve.side, slope=curve.slope_text):
                far = curve.cutoff_hz / 8 if curve.side == "lowpass" else curve.cutoff_hz * 8
                self.assertAlmostEqual(curve.level_at(far), 0.0, delta=0.1)

    def test_plot_draws_the_curves(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "response.png"
            response_plot.plot(path, self.curves, response.RATE)
            self.assertEqual(path.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    support.main()
