#!/usr/bin/env python3
"""Saves the demonstration presets (bzfdemo/presets.py) as state files in
presets/ with the host tool's save-state, and prints what the plug-in shows
for every parameter a preset changes. Each file carries the preset's name
(the attribute "preset", which the plug-in keeps from a load to the next
save). Run by hand after changing a preset:

    demo/make_presets.py --tool build/host/bzf-vsthost --module MODULE.so
"""

import argparse
import pathlib
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from bzfdemo.host import Host  # noqa: E402
from bzfdemo.presets import PRESETS  # noqa: E402
from bzfdemo.state import envelope  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--out", default=pathlib.Path(__file__).resolve().parent.parent / "presets")
    args = parser.parse_args()

    host = Host(args.tool, args.module)
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for preset in PRESETS:
        path = out / preset.file
        with tempfile.TemporaryDirectory() as scratch:
            named = pathlib.Path(scratch) / "name.bzf"
            # One parameter at its default makes it a document of this plug-in.
            named.write_bytes(envelope({"hp_freq": "0.0000", "preset": preset.name}))
            host.save_state(path, preset.sets, state=named)
        params = host.parameters(state=path)
        print(f"{path}: {preset.name}")
        for key in preset.sets:
            print(f"    {params[key].name:<24} {params[key].display}")


if __name__ == "__main__":
    main()
