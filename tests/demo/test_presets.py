"""The presets in presets/ load into the built module as a host loads a
project, and are what bzfdemo/presets.py and their descriptions say."""

import pathlib
import unittest

import support
from bzfdemo import state
from bzfdemo.presets import PRESETS

PRESETS_DIR = pathlib.Path(__file__).resolve().parents[2] / "presets"
# The document keeps four decimals; info prints six.
SAVED_TOLERANCE = 0.6e-4


class Presets(unittest.TestCase):
    def test_every_parameter_reads_back_as_saved(self):
        for preset in PRESETS:
            with self.subTest(preset.name):
                path = PRESETS_DIR / preset.file
                params = support.host().parameters(state=path)
                saved = state.saved_values(path, params)
                self.assertEqual(sorted(saved), sorted(params), "the document holds every parameter")
                for key, p in params.items():
                    self.assertAlmostEqual(p.value, saved[key], delta=SAVED_TOLERANCE, msg=p.name)

    def test_files_hold_the_settings_and_show_the_texts_described(self):
        for preset in PRESETS:
            with self.subTest(preset.name):
                params = support.host().parameters(state=PRESETS_DIR / preset.file)
                for key, value in preset.sets.items():
                    self.assertAlmostEqual(params[key].value, value, delta=SAVED_TOLERANCE, msg=params[key].name)
                for key, text in preset.shows.items():
                    self.assertEqual(params[key].display, text, params[key].name)

    def test_files_carry_their_names_which_are_their_file_names(self):
        for preset in PRESETS:
            with self.subTest(preset.name):
                self.assertEqual(state.document(PRESETS_DIR / preset.file).attrib.get("preset"), preset.name)
                self.assertEqual(preset.name, preset.file[:-len(".bzf")].replace("-", " ").title())

    def test_every_file_in_the_folder_is_a_described_preset(self):
        self.assertEqual(sorted(p.name for p in PRESETS_DIR.glob("*.bzf")), sorted(p.file for p in PRESETS))


if __name__ == "__main__":
    support.main()
