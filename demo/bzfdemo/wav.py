"""WAV files as the host tool writes them (32-bit float) and reads them."""

import struct

import numpy as np

_FLOAT = 3
_EXTENSIBLE = 0xFFFE


def write(path, rate, frames):
    """Writes frames (a 1-D array, or frames x channels) as 32-bit float."""
    data = np.asarray(frames, dtype="<f4")
    if data.ndim == 1:
        data = data[:, None]
    channels = data.shape[1]
    payload = data.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(payload), b"WAVE", b"fmt ", 16, _FLOAT,
                         channels, int(rate), int(rate) * 4 * channels, 4 * channels, 32, b"data", len(payload))
    with open(path, "wb") as f:
        f.write(header)
        f.write(payload)


def read(path):
    """Returns (rate, frames x channels float32 array) of a 32-bit float file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    fmt = None
    at = 12
    while at + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, at)
        body = data[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == _EXTENSIBLE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            if fmt is None or fmt[0] != _FLOAT or fmt[3] != 32:
                raise ValueError(f"{path}: not 32-bit float")
            samples = np.frombuffer(body, dtype="<f4")
            return fmt[2], samples.reshape(-1, fmt[1])
        at += 8 + size + (size & 1)
    raise ValueError(f"{path}: no audio data")
