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
        top = [c for c in response.measure_top(support.host()) if c.resonance == 0]
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "response.png"
            response_plot.plot(path, self.curves, response.RATE, top=top)
            self.assertEqual(path.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")


def analog_lowpass_db(hz, cutoff_hz, order):
    """The Butterworth prototype's level: what the filter would do at any rate."""
    return -10.0 * math.log10(1.0 + (hz / cutoff_hz) ** (2 * order))


class TopOfBand(unittest.TestCase):
    """The 24 dB/oct lowpass at 12 kHz that the plot shows at 1x and 4x: at
    4x it keeps the analog shape up to 18 kHz, at 1x the bilinear transform
    bends it towards nothing at 24 kHz."""

    @classmethod
    def setUpClass(cls):
        cls.curves = {c.oversampling: c for c in response.measure_top(support.host()) if c.resonance == 0}

    def test_both_factors_are_measured_and_3_db_down_at_the_cutoff(self):
        self.assertEqual(sorted(self.curves), list(response.TOP["factors"]))
        for factor, curve in self.curves.items():
            with self.subTest(factor=factor):
                self.assertEqual(curve.cutoff_hz, response.TOP["hz"])
                self.assertAlmostEqual(curve.level_at(curve.cutoff_hz), CUTOFF_DB, delta=0.1)
                self.assertAlmostEqual(curve.level_at(1000.0), 0.0, delta=0.05)

    def test_4x_keeps_the_analog_shape_that_1x_bends_down(self):
        for hz in (14000.0, 16000.0, 18000.0):
            analog = analog_lowpass_db(hz, response.TOP["hz"], 4)
            with self.subTest(hz=hz):
                self.assertAlmostEqual(self.curves[4].level_at(hz), analog, delta=1.0)
                self.assertLess(self.curves[1].level_at(hz), analog - 3.0)


if __name__ == "__main__":
    support.main()
