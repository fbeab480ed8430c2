"""PNG files of the figures."""

import io

from PIL import Image


def save(fig, path):
    """A PNG of at most 256 colours: a third of the size of a full-colour one
    for noisy spectrograms, with no visible difference."""
    buffer = io.BytesIO()
    fig.savefig(buffer, dpi=100)
    buffer.seek(0)
    Image.open(buffer).convert("RGB").quantize(256, dither=Image.Dither.NONE).save(path, optimize=True)
