#!/usr/bin/env python3
"""Renders every demonstration preset through a built module with the host
playing at 120 bpm, and writes for each a WAV and a picture of the
spectrograms of the input and the output; then measures the filters'
magnitude responses through the module and plots them.

    demo/render_demos.py --tool bzf-vsthost --module MODULE.so --out out/demo
"""

import argparse
import pathlib
import sys

sys.dont_write_bytecode = True
DEMO = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(DEMO))

from bzfdemo import renders, response, response_plot  # noqa: E402
from bzfdemo.host import Host  # noqa: E402
from bzfdemo.presets import PRESETS  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--presets", default=DEMO.parent / "presets")
    args = parser.parse_args()

    host = Host(args.tool, args.module)
    out = pathlib.Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)

    for preset in PRESETS:
        source, sound, picture = renders.render_preset(host, preset, pathlib.Path(args.presets), out)
        print(f"{preset.name}: {preset.description}")
        print(f"    input:   {source}")
        print(f"    sound:   {sound}")
        print(f"    picture: {picture}")

    picture = out / "response.png"
    response_plot.plot(picture, response.measure(host, out), response.RATE, top=response.measure_top(host, out))
    print(f"Magnitude responses of the filters, measured through the module with an impulse (below them the "
          f"top of the band at 1x and 4x oversampling): {picture}")


if __name__ == "__main__":
    main()
